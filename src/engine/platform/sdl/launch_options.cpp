/*
 * Turns the argument list into a LaunchOptions value or one error text, and builds the texts and
 * log path needed around start-up. ParseLaunchOptions makes a single pass, splitting off each
 * option's value before it looks at what the option means, and stops at the first error. The
 * number helpers report failure as an empty optional, which the parser words for the user. Nothing
 * is printed or created here; the caller does that.
 */
#include "engine/platform/sdl/launch_options.hpp"

#include <charconv>
#include <cstdlib>

namespace engine::sdl {

namespace {

// The whole text must be one number within low to high, both included. "12a" fails because parsing
// stops before the end, "+5" because from_chars takes no plus sign, and a number too large for int
// through the error code.
std::optional<int> ParseCount(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<IVec2> ParseSize(std::string_view text) {
  // Splits at the first x: "1280x720" gives 1280 and 720. "x720" fails on its empty width, and
  // "1x2x3" because "2x3" is no number.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  auto w = ParseCount(text.substr(0, x), 1, MAX_WINDOW_SIDE);
  auto h = ParseCount(text.substr(x + 1), 1, MAX_WINDOW_SIDE);
  if (!w || !h) return std::nullopt;
  return IVec2(*w, *h);
}

}  // namespace

LaunchParse ParseLaunchOptions(const std::vector<std::string>& args) {
  LaunchOptions o;
  // Kept apart from o.frames so that the screenshot default can be settled after the loop.
  // "--frames 5" then counts whether it stands before or after "--screenshot".
  bool framesGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only the first equals sign splits, so "--scene=a=b" has the value "a=b". Arguments without
    // the two dashes, such as "-h", stay whole.
    if (name.rfind("--", 0) == 0) {
      if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    const bool takesValue = name == "--screenshot" || name == "--frames" || name == "--size" || name == "--scene";
    if (inlineValue && !takesValue) return {std::nullopt, "option '" + name + "' takes no value"};
    std::string value;
    if (takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // Advancing i here keeps the loop from reading the value as an option. The value is taken
        // as it stands, even if it begins with dashes.
        value = args[++i];
      } else {
        return {std::nullopt, "option '" + name + "' needs a value"};
      }
    }

    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--windowed") {
      o.fullscreen = false;
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--screenshot") {
      if (value.empty()) return {std::nullopt, "--screenshot needs a file name"};
      o.screenshot = std::filesystem::path(value);
    } else if (name == "--frames") {
      auto n = ParseCount(value, 1, MAX_LAUNCH_FRAMES);
      if (!n) {
        return {std::nullopt, "--frames wants a whole number from 1 to " + std::to_string(MAX_LAUNCH_FRAMES) +
                                  ", not '" + value + "'"};
      }
      o.frames = *n;
      framesGiven = true;
    } else if (name == "--size") {
      auto s = ParseSize(value);
      if (!s) {
        return {std::nullopt, "--size wants WIDTHxHEIGHT with sides from 1 to " + std::to_string(MAX_WINDOW_SIDE) +
                                  " (like 1280x720), not '" + value + "'"};
      }
      o.size = *s;
    } else if (name == "--scene") {
      if (value.empty()) return {std::nullopt, "--scene needs a scene name"};
      o.scene = value;
    } else {
      return {std::nullopt, "unknown option '" + args[i] + "' (see --help)"};
    }
  }
  // A screenshot alone is of the first frame.
  if (o.screenshot && !framesGiven) o.frames = 1;
  // An empty optional inside the options means the user did not say, which leaves the choice to
  // the caller.
  return {o, ""};
}

std::string LaunchUsage(std::string_view program) {
  std::string p(program);
  return "Usage: " + p + " [options]\n"
         "\n"
         "Sobremesa: Checkers and Connect Four at a 3D table.\n"
         "\n"
         "Options:\n"
         "  --windowed            open in a window\n"
         "  --fullscreen          open fullscreen (F11 or Alt+Enter toggles)\n"
         "  --size WxH            window size, e.g. 1280x720\n"
         "  --frames N            run N frames, then exit\n"
         "  --screenshot FILE     write a PNG of frame N (see --frames, default 1), then exit\n"
         "  --scene NAME          open a scene by name instead of the start-up scene\n"
         "  --help                show this text\n"
         "\n"
         "Settings are kept in $XDG_CONFIG_HOME/sobremesa (~/.config/sobremesa), the log in\n"
         "$XDG_STATE_HOME/sobremesa (~/.local/state/sobremesa).\n";
}

std::string NoDisplayMessage(std::string_view reason) {
  std::string text = "sobremesa: cannot open a window";
  if (!reason.empty()) text += " (" + std::string(reason) + ")";
  text +=
      ".\n"
      "The game needs a graphical display with OpenGL 3.3 or OpenGL ES 3.0.\n"
      "Without a display, run it under a virtual X server:\n"
      "    xvfb-run -a build/release/bin/sobremesa\n"
      "or play in the terminal with the console front ends:\n"
      "    build/release/bin/sobremesa-console checkers\n"
      "    build/release/bin/sobremesa-console connect4\n";
  return text;
}

// A variable set to an empty string counts as unset. A relative XDG_STATE_HOME is passed over too,
// as the XDG base directory rules ask, and the search goes on to HOME. The folders may not exist
// yet.
std::filesystem::path DefaultLogFile() {
  namespace fs = std::filesystem;
  const char* own = std::getenv("SOBREMESA_STATE_HOME");
  if (own && *own) return fs::path(own) / "sobremesa.log";
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "sobremesa" / "sobremesa.log";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "state" / "sobremesa" / "sobremesa.log";
  return {};
}

}  // namespace engine::sdl
