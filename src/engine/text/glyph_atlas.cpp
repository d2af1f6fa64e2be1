/*
 * Packs glyph bitmaps into white RGBA pages and tracks which pixels a renderer still has to
 * upload. GlyphAtlas asks the packer of each page for a place, in page order, and adds a page when
 * none has room. Reserve decides where a bitmap goes and WriteCoverage then fills in its alpha, so
 * a slot has to be reserved before it is written. Clear drops pages and packers together, and
 * slots handed out before it lose their meaning.
 */
#include "engine/text/glyph_atlas.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace engine::text {

SkylinePacker::SkylinePacker(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  Reset();
}

// The skyline is a row of segments from left to right that together span the whole width without
// gaps; FitAt and Insert depend on that. It starts as one segment at row 0.
void SkylinePacker::Reset() {
  skyline_.clear();
  usedArea_ = 0;
  if (width_ > 0) skyline_.push_back({0, 0, width_});
}

float SkylinePacker::Occupancy() const {
  const auto area = static_cast<std::int64_t>(width_) * height_;
  return area > 0 ? static_cast<float>(static_cast<double>(usedArea_) / static_cast<double>(area)) : 0.0f;
}

// A rectangle rests on the largest y among the segments it spans. With segments {0, 3, 4} and {4,
// 0, 6} (x, y, width), a width of 5 spans both at index 0 and gets row 3, but gets row 0 at index
// 1.
int SkylinePacker::FitAt(std::size_t index, int width, int height) const {
  const int x = skyline_[index].x;
  if (x + width > width_) return -1;
  int y = 0;
  int left = width;
  for (std::size_t i = index; left > 0; ++i) {
    if (i >= skyline_.size()) return -1;
    y = std::max(y, skyline_[i].y);
    if (y + height > height_) return -1;
    left -= skyline_[i].width;
  }
  return y;
}

std::optional<AtlasRect> SkylinePacker::Insert(int width, int height) {
  if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
  std::size_t best = skyline_.size();
  // One more than a fitting rectangle can reach, so the first fit is accepted.
  int bestTop = height_ + 1;
  int bestY = 0;
  for (std::size_t i = 0; i < skyline_.size(); ++i) {
    const int y = FitAt(i, width, height);
    if (y < 0) continue;
    if (y + height < bestTop) {  // ties keep the leftmost
      best = i;
      bestTop = y + height;
      bestY = y;
    }
  }
  if (best == skyline_.size()) return std::nullopt;

  const AtlasRect rect{skyline_[best].x, bestY, width, height};
  // The new segment replaces the covered width of the skyline.
  skyline_.insert(skyline_.begin() + static_cast<std::ptrdiff_t>(best), Segment{rect.x, bestTop, width});
  const int right = rect.x + width;
  std::size_t i = best + 1;
  // Segments wholly under the rectangle go, and one that sticks out on the right is cut. Placing 4
  // x 3 in an empty area 10 wide adds {0, 3, 4} and turns {0, 0, 10} into {4, 0, 6}.
  while (i < skyline_.size() && skyline_[i].x < right) {
    const int end = skyline_[i].x + skyline_[i].width;
    if (end <= right) {
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      skyline_[i].width = end - right;
      skyline_[i].x = right;
      break;
    }
  }
  // Neighbours at the same height become one segment.
  for (std::size_t k = 0; k + 1 < skyline_.size();) {
    if (skyline_[k].y == skyline_[k + 1].y) {
      skyline_[k].width += skyline_[k + 1].width;
      skyline_.erase(skyline_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    } else {
      ++k;
    }
  }
  usedArea_ += static_cast<std::int64_t>(width) * height;
  return rect;
}

GlyphAtlas::GlyphAtlas(AtlasOptions options) : options_(options) {
  options_.pageWidth = std::clamp(options_.pageWidth, 1, Picture::MAX_SIDE);
  options_.pageHeight = std::clamp(options_.pageHeight, 1, Picture::MAX_SIDE);
  options_.padding = std::clamp(options_.padding, 0, 64);
  options_.maxPages = std::max(options_.maxPages, 1);
}

void GlyphAtlas::AddPage() {
  PageEntry entry{AtlasPage{}, SkylinePacker(options_.pageWidth, options_.pageHeight)};
  Picture& pic = entry.page.picture;
  pic.name = "glyph atlas page " + std::to_string(pages_.size());
  pic.width = options_.pageWidth;
  pic.height = options_.pageHeight;
  // Transparent white, so filtering at a glyph's edge never darkens it. Filled
  // by doubling copies: pages are large and made while text is being drawn.
  const std::size_t bytes = static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4u;
  pic.pixels.resize(bytes);
  std::uint8_t* px = pic.pixels.data();
  px[0] = px[1] = px[2] = 255;
  px[3] = 0;
  // The copy length never exceeds the filled part, so source and target do not overlap. A page of
  // 12 bytes fills up as 4, 8, 12, the last copy cut to the 4 bytes left.
  for (std::size_t filled = 4; filled < bytes;) {
    const std::size_t n = std::min(filled, bytes - filled);
    std::memcpy(px + filled, px, n);
    filled += n;
  }
  entry.page.generation = 1;
  entry.page.changed = AtlasRect{0, 0, pic.width, pic.height};
  pages_.push_back(std::move(entry));
}

std::optional<AtlasSlot> GlyphAtlas::Reserve(int width, int height) {
  if (width < 0 || height < 0) return std::nullopt;
  if (width == 0 || height == 0) return AtlasSlot{-1, AtlasRect{0, 0, 0, 0}};
  const int pad = options_.padding;
  const int w = width + 2 * pad;
  const int h = height + 2 * pad;
  if (w > options_.pageWidth || h > options_.pageHeight) return std::nullopt;
  // Ends with a new page at the latest, because the size check above ensures that the padded
  // rectangle fits an empty one. With padding 1, a 10 x 12 glyph takes 12 x 14 and its slot starts
  // one pixel in.
  for (std::size_t i = 0;; ++i) {
    if (i == pages_.size()) {
      if (static_cast<int>(pages_.size()) >= options_.maxPages) return std::nullopt;
      AddPage();
    }
    if (auto place = pages_[i].packer.Insert(w, h)) {
      return AtlasSlot{static_cast<int>(i), AtlasRect{place->x + pad, place->y + pad, width, height}};
    }
  }
}

void GlyphAtlas::WriteCoverage(const AtlasSlot& slot, const std::uint8_t* rows, int pitch) {
  if (slot.page < 0 || static_cast<std::size_t>(slot.page) >= pages_.size() || rows == nullptr) return;
  AtlasPage& page = pages_[static_cast<std::size_t>(slot.page)].page;
  Picture& pic = page.picture;
  const AtlasRect& r = slot.rect;
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > pic.width || r.y + r.height > pic.height) {
    return;
  }
  for (int row = 0; row < r.height; ++row) {
    const std::uint8_t* src = rows + static_cast<std::ptrdiff_t>(row) * pitch;
    std::uint8_t* dst = pic.pixels.data() + (static_cast<std::size_t>(r.y + row) * static_cast<std::size_t>(pic.width) +
                                             static_cast<std::size_t>(r.x)) *
                                                4u;
    for (int col = 0; col < r.width; ++col) {
      dst[col * 4 + 3] = src[col];
    }
  }
  ++page.generation;
  if (page.changed.width <= 0 || page.changed.height <= 0) {
    page.changed = r;
  } else {
    // A single rectangle covers old and new changes, even with untouched pixels between: 10 x 10
    // at (0, 0) joined with 8 x 8 at (20, 5) gives 28 x 13.
    const int x0 = std::min(page.changed.x, r.x);
    const int y0 = std::min(page.changed.y, r.y);
    const int x1 = std::max(page.changed.x + page.changed.width, r.x + r.width);
    const int y1 = std::max(page.changed.y + page.changed.height, r.y + r.height);
    page.changed = AtlasRect{x0, y0, x1 - x0, y1 - y0};
  }
}

void GlyphAtlas::MarkUploaded(std::size_t page) {
  if (page < pages_.size()) pages_[page].page.changed = AtlasRect{};
}

void GlyphAtlas::Clear() {
  pages_.clear();
  // New pages start again at generation 1, so the epoch is what tells a page from an earlier one
  // with the same index.
  ++epoch_;
}

}  // namespace engine::text
