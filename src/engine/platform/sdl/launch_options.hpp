#pragma once
// The command line of the windowed game, its help text, the message shown
// when no window can be opened, and where the log file goes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::sdl {

struct LaunchOptions {
  bool help = false;
  // Write a PNG of frame `frames` to this file, then exit.
  std::optional<std::filesystem::path> screenshot;
  // Frames to run before exiting (with a screenshot: the frame captured);
  // 0 runs until the window is closed.
  int frames = 0;
  // Window size in points; none: the default size.
  std::optional<IVec2> size;
  // Fullscreen or windowed; none: the stored setting (windowed by default).
  std::optional<bool> fullscreen;
  // The scene to open by name; empty: the game's start-up scene.
  std::string scene;
};

struct LaunchParse {
  std::optional<LaunchOptions> options;  // none when the line is wrong
  std::string error;                     // why, for the user
};

constexpr int MAX_LAUNCH_FRAMES = 10'000'000;
constexpr int MAX_WINDOW_SIDE = 16384;

// Parses the arguments after the program name. "--name value" and
// "--name=value" both work; a later option overrides an earlier one.
LaunchParse ParseLaunchOptions(const std::vector<std::string>& args);

// "--help" text.
std::string LaunchUsage(std::string_view program);

// What to tell a user whose session has no display (or no OpenGL), with the
// reason SDL gave.
std::string NoDisplayMessage(std::string_view reason);

// Exit code when no window can be opened.
constexpr int EXIT_NO_DISPLAY = 2;
// Exit code for a wrong command line.
constexpr int EXIT_USAGE = 64;

// The log file: $SOBREMESA_STATE_HOME/sobremesa.log, else
// $XDG_STATE_HOME/sobremesa/sobremesa.log, else ~/.local/state/sobremesa/sobremesa.log;
// empty when no home folder is known.
std::filesystem::path DefaultLogFile();

}  // namespace engine::sdl
