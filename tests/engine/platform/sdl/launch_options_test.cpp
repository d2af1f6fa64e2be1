/*
 * Checks how a command line becomes launch options, which texts a user gets when the game cannot
 * start, and where the log file goes. Parsing gives a LaunchParse that either holds `options` or
 * explains itself in `error`, so the tests look at `options` before reading through it. The log
 * file test works on the process environment, which it saves first and puts back at the end.
 */
#include "engine/platform/sdl/launch_options.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine::sdl {
namespace {

TEST(LaunchOptions, GoodCommandLines) {
  {
    // No arguments is a valid command line. A frame count of 0 is the default, which the parser
    // refuses when it is typed explicitly.
    const LaunchParse p = ParseLaunchOptions({});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_FALSE(p.options->help);
    EXPECT_EQ(p.options->frames, 0);
    EXPECT_FALSE(p.options->screenshot);
    EXPECT_FALSE(p.options->size);
    EXPECT_FALSE(p.options->fullscreen);
  }
  {
    const LaunchParse p = ParseLaunchOptions({"--screenshot", "out.png", "--frames", "60", "--size", "1280x720"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->screenshot->string(), "out.png");
    EXPECT_EQ(p.options->frames, 60);
    EXPECT_EQ(*p.options->size, IVec2(1280, 720));
  }
  {
    // "=" form, a capital X, and a later option overriding an earlier one.
    const LaunchParse p =
        ParseLaunchOptions({"--size=640X480", "--fullscreen", "--windowed", "--frames=3", "--frames", "7"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(*p.options->size, IVec2(640, 480));
    EXPECT_EQ(p.options->fullscreen, false);
    EXPECT_EQ(p.options->frames, 7);
  }
  {
    // A screenshot alone is of the first frame; --frames alone takes no screenshot.
    EXPECT_EQ(ParseLaunchOptions({"--screenshot", "a.png"}).options->frames, 1);
    EXPECT_FALSE(ParseLaunchOptions({"--frames", "5"}).options->screenshot);
    EXPECT_TRUE(ParseLaunchOptions({"--help"}).options->help);
    EXPECT_TRUE(ParseLaunchOptions({"-h"}).options->help);
    EXPECT_EQ(ParseLaunchOptions({"--scene", "showcase"}).options->scene, "showcase");
    // 1 and 16384 are accepted as sides, while the bad cases below refuse 0 and 20000.
    EXPECT_EQ(ParseLaunchOptions({"--size", "1x16384"}).options->size, IVec2(1, 16384));
  }
}

// Each case pairs arguments with a piece of text the error must contain, so the wording around it
// can change freely. The count 99999999999999 does not fit a 32-bit int and must be refused, not
// wrapped to some other number.
TEST(LaunchOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "12abc"}, "12abc"},
      {{"--frames", "99999999999999"}, "--frames"},
      {{"--size", "1280"}, "WIDTHxHEIGHT"},
      {{"--size", "0x720"}, "WIDTHxHEIGHT"},
      {{"--size", "1280x"}, "WIDTHxHEIGHT"},
      {{"--size", "20000x10"}, "WIDTHxHEIGHT"},
      {{"--size", "x720"}, "WIDTHxHEIGHT"},
      {{"--screenshot", ""}, "file name"},
      {{"--screenshot="}, "file name"},
      {{"--windowed=yes"}, "takes no value"},
      {{"--scene"}, "needs a value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unknown option 'stray'"},
  };
  for (const Case& c : cases) {
    const LaunchParse p = ParseLaunchOptions(c.args);
    // The failure text reads args[0], so a case needs at least one argument.
    EXPECT_FALSE(p.options) << c.args[0];
    EXPECT_NE(p.error.find(c.mentions), std::string::npos) << "'" << p.error << "' lacks '" << c.mentions << "'";
  }
}

TEST(LaunchOptions, HelpAndNoDisplayTextsNameTheWaysToRun) {
  const std::string usage = LaunchUsage("sobremesa");
  for (const char* option : {"--screenshot", "--frames", "--size", "--windowed", "--fullscreen", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The reason passed in has to appear in the message next to the suggested commands.
  const std::string message = NoDisplayMessage("x11 not available");
  EXPECT_NE(message.find("x11 not available"), std::string::npos);
  EXPECT_NE(message.find("xvfb-run -a build/release/bin/sobremesa"), std::string::npos);
  EXPECT_NE(message.find("sobremesa-console checkers"), std::string::npos);
  EXPECT_NE(message.find("sobremesa-console connect4"), std::string::npos);
}

// SOBREMESA_STATE_HOME wins and is used as it is. Next comes an absolute XDG_STATE_HOME, then HOME
// with .local/state, both with a sobremesa folder added. With none of them set the path is empty.
TEST(LaunchOptions, LogFileFollowsTheStateFolders) {
  const char* saved[3] = {std::getenv("SOBREMESA_STATE_HOME"), std::getenv("XDG_STATE_HOME"), std::getenv("HOME")};
  // The values are copied because the pointers from getenv may stop being valid once the
  // environment changes. After this, `saved` is tested only for null.
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  ::unsetenv("SOBREMESA_STATE_HOME");
  ::setenv("XDG_STATE_HOME", "/x/state", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DefaultLogFile(), std::filesystem::path("/x/state/sobremesa/sobremesa.log"));
  ::setenv("XDG_STATE_HOME", "relative/not/allowed", 1);
  EXPECT_EQ(DefaultLogFile(), std::filesystem::path("/home/u/.local/state/sobremesa/sobremesa.log"));
  ::setenv("SOBREMESA_STATE_HOME", "/own", 1);
  EXPECT_EQ(DefaultLogFile(), std::filesystem::path("/own/sobremesa.log"));
  ::unsetenv("SOBREMESA_STATE_HOME");
  ::unsetenv("XDG_STATE_HOME");
  ::unsetenv("HOME");
  EXPECT_TRUE(DefaultLogFile().empty());
  const char* names[3] = {"SOBREMESA_STATE_HOME", "XDG_STATE_HOME", "HOME"};
  for (int i = 0; i < 3; ++i) {
    // All three variables are unset by now, so one that was missing at the start needs no action.
    if (saved[i]) ::setenv(names[i], keep[i].c_str(), 1);
  }
}

}  // namespace
}  // namespace engine::sdl
