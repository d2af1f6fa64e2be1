#pragma once
// Glyph atlases: pages of RGBA pixels into which glyph bitmaps are packed.
//
// Each page is an engine::Picture whose pixels are white with the glyph's
// coverage in alpha (transparent white where nothing is drawn), so a renderer
// can draw a glyph as a texture tinted by the text's colour with ordinary alpha
// blending. Rows run from the top of the page to the bottom; a page's
// generation goes up every time its pixels change, so whoever uploads pages as
// textures knows when to upload again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/picture.hpp"

namespace engine::text {

// A rectangle of pixels: x to the right, y down from the top-left corner.
struct AtlasRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool Overlaps(const AtlasRect& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
  friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

// Packs rectangles into a fixed area along a skyline: each rectangle goes
// where its top edge ends lowest, the leftmost of equals. Never overlaps.
class SkylinePacker {
 public:
  SkylinePacker(int width, int height);

  // A free place for a width x height rectangle; none when it does not fit.
  std::optional<AtlasRect> Insert(int width, int height);
  void Reset();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Share of the area taken by inserted rectangles, 0 ... 1.
  float Occupancy() const;

 private:
  struct Segment {
    int x;
    int y;  // the first free row above this part of the skyline
    int width;
  };
  // The row the rectangle would sit on when placed at segment `index`, or -1.
  int FitAt(std::size_t index, int width, int height) const;

  int width_;
  int height_;
  std::int64_t usedArea_ = 0;
  std::vector<Segment> skyline_;
};

struct AtlasOptions {
  int pageWidth = 1024;
  int pageHeight = 1024;
  int padding = 1;    // transparent pixels kept on every side of a glyph
  int maxPages = 16;  // reserving fails once this many pages are full
};

struct AtlasPage {
  Picture picture;
  std::uint64_t generation = 0;
  // The pixels written since the page was made (the whole page then) or since
  // MarkUploaded: what a renderer that keeps a texture of the page must upload.
  AtlasRect changed;
};

// Where a glyph's pixels are: the page and the rectangle (padding not included).
struct AtlasSlot {
  int page = -1;
  AtlasRect rect;
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(AtlasOptions options = {});

  // A place for width x height pixels with the padding around them, on the
  // first page with room, on a new page when none has room. None, when the
  // rectangle is larger than a page or every allowed page is full; the atlas is
  // unchanged then. A zero-sized request gets a slot of size 0 on no page.
  std::optional<AtlasSlot> Reserve(int width, int height);

  // Copies 8-bit coverage into the slot: `rows` of the slot's height, each
  // `pitch` bytes apart (negative for bottom-up sources), slot-width bytes
  // read per row. Raises the page's generation.
  void WriteCoverage(const AtlasSlot& slot, const std::uint8_t* rows, int pitch);

  // The page's texture is up to date: its changed rectangle becomes empty.
  void MarkUploaded(std::size_t page);

  // Drops every page (their contents are gone; slots handed out are void).
  void Clear();

  const AtlasOptions& Options() const { return options_; }
  std::size_t PageCount() const { return pages_.size(); }
  const AtlasPage& Page(std::size_t index) const { return pages_[index].page; }
  // Goes up at every Clear: slots and layouts from an earlier epoch are void.
  std::uint64_t Epoch() const { return epoch_; }

 private:
  struct PageEntry {
    AtlasPage page;
    SkylinePacker packer;
  };
  void AddPage();

  AtlasOptions options_;
  std::vector<PageEntry> pages_;
  std::uint64_t epoch_ = 0;
};

}  // namespace engine::text
