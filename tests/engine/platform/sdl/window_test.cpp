// The SDL backend with a real window (under Xvfb with Mesa's software
// OpenGL in CI): the context, events pushed through SDL's queue into the
// input model, framebuffer reads, and the game executable's screenshots and
// no-display path. Skipped when no display can be opened.

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/platform/headless/headless_runner.hpp"
#include "engine/platform/sdl/screenshot.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"

namespace engine::sdl {
namespace {

namespace fs = std::filesystem;

// Gives each test its own context, log capture and temporary settings folder. The window is not
// opened in SetUp but by OpenWindow(), so that a test can choose the size or prepare the
// environment first.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContextOptions co;
    // A fixed seed keeps runs repeatable, and the settings folder below keeps the user's own
    // configuration out of the tests.
    co.randomSeed = false;
    co.seed = 1;
    co.settingsFolder = folder.Path() / "config";
    co.logToStderr = false;
    context = std::make_unique<Context>(std::move(co));
    // Capturing starts before any window is opened, so the messages logged while opening are
    // counted too.
    capture = context->GetLog().Capture();
  }
  void TearDown() override {
    // The context holds a plain pointer to the platform, so it is detached before the platform
    // goes. The context goes last because the platform was opened on it.
    if (context) context->SetPlatform(nullptr);
    platform.reset();
    context.reset();
  }
  // Opens a hidden window; skips the test when there is no display.
  void OpenWindow(IVec2 size = IVec2(320, 200)) {
    WindowSettings ws;
    ws.size = size;
    ws.hidden = true;
    // With vsync on, the display would set the pace, and the frame rate test could not measure the
    // platform's own waiting.
    ws.vsync = false;
    PlatformOpening opened = SdlPlatform::Open(*context, ws);
    if (!opened.platform) {
      // A virtual X server shared with other runs may be busy for a moment: one more try.
      SDL_Delay(200);
      opened = SdlPlatform::Open(*context, ws);
    }
    // GTEST_SKIP returns from OpenWindow only, not from the test that called it. With no further
    // check, the test would go on with a null `platform`.
    if (!opened.platform) GTEST_SKIP() << "no display to open a window on: " << opened.error;
    platform = std::move(opened.platform);
    platform->SetPacing(true);
    context->SetPlatform(platform.get());
    context->Frame(1.0f / 60.0f);  // lets the window's own start-up events through
  }
  // SDL copies the event into its queue, so a caller may change the same variable and push it
  // again. A result of 1 means queued; 0 means an event filter dropped it.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  TemporaryFolder folder{"sobremesa-window"};
  std::unique_ptr<Context> context;
  std::shared_ptr<LogCapture> capture;
  std::unique_ptr<SdlPlatform> platform;
};

TEST_F(WindowTest, OpensAGlContextAndSizesTheScreenInPixels) {
  OpenWindow(IVec2(320, 200));
  // OpenWindow() can end in a skip or a failure without stopping the test, so this line has to
  // follow it before `platform` is touched.
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(platform->Name(), "sdl");
  EXPECT_EQ(capture->Count("OpenGL context: "), 1u);
  const IVec2 drawable = platform->DrawableSize();
  // At least, not exactly: on a high-DPI display the drawable has more pixels than the window has
  // points.
  EXPECT_GE(drawable.x, 320);
  EXPECT_GE(drawable.y, 200);
  EXPECT_EQ(context->ScreenSize(), Vec2(drawable));
  // Opening may also end with OpenGL ES, for which these checks do not hold. libepoxy reports a
  // version as ten times the major number plus the minor, so 33 is OpenGL 3.3.
  if (platform->Api() == GlApi::Core33) {
    EXPECT_TRUE(epoxy_is_desktop_gl());
    EXPECT_GE(epoxy_gl_version(), 33);
  }
}

// Takes the full route: SDL's queue, the platform's event loop inside Context::Frame, the
// translator and the input model. Nothing is visible in `input` until a frame has run.
TEST_F(WindowTest, PushedEventsReachTheInputModel) {
  OpenWindow(IVec2(320, 200));
  if (HasFatalFailure() || IsSkipped()) return;
  const IVec2 px = platform->DrawableSize();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  key.key.state = SDL_PRESSED;
  Push(key);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 10;
  click.button.y = 20;
  Push(click);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 5;
  finger.tfinger.fingerId = 1;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.0f;
  Push(finger);
  context->Frame(1.0f / 60.0f);

  const Input& input = context->GetInput();
  EXPECT_TRUE(input.KeyPressed(Key::Enter));
  EXPECT_TRUE(input.Pressed("Submit"));
  EXPECT_TRUE(input.MousePressed(MouseButton::Left));
  // Pixels per point, from the window height of 200. At a scale of 1 the click at (10, 20) lands
  // on x = 10 and y = 200 - 1 - 20 = 179.
  const float scale = static_cast<float>(px.y) / 200.0f;
  EXPECT_FLOAT_EQ(input.Pointer().x, 10.0f * scale);
  EXPECT_FLOAT_EQ(input.Pointer().y, static_cast<float>(px.y) - 1.0f - 20.0f * scale);
  ASSERT_EQ(input.Touches().size(), 1u);
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
  // The finger touches the top edge, so y is the full pixel height with no pixel taken off, unlike
  // the mouse position above.
  EXPECT_EQ(input.Touches()[0].position, Vec2(static_cast<float>(px.x) * 0.5f, static_cast<float>(px.y)));

  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  Push(key);
  click.type = SDL_MOUSEBUTTONUP;
  Push(click);
  context->Frame(1.0f / 60.0f);
  EXPECT_TRUE(input.KeyReleased(Key::Enter));
  EXPECT_TRUE(input.MouseReleased(MouseButton::Left));
  // Checked before the quit event is pushed, so the last assertion is known to come from that
  // event.
  EXPECT_FALSE(context->QuitRequested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  context->Frame(1.0f / 60.0f);
  EXPECT_TRUE(context->QuitRequested());
}

TEST_F(WindowTest, AResizedWindowResizesTheScreen) {
  OpenWindow(IVec2(320, 200));
  if (HasFatalFailure() || IsSkipped()) return;
  // Measured before the resize, so the expected size in pixels can be worked out for high-DPI
  // displays too.
  const float scale = static_cast<float>(platform->DrawableSize().x) / 320.0f;
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 240);
  // The window system may take a few round trips to apply it.
  for (int i = 0; i < 60 && context->ScreenSize() != Vec2(400.0f, 240.0f) * scale; ++i) {
    // Up to 60 rounds of at least 5 ms each. Frames have to keep running meanwhile, since the size
    // change arrives as an event.
    SDL_Delay(5);
    context->Frame(1.0f / 60.0f);
  }
  EXPECT_EQ(context->ScreenSize(), Vec2(400.0f, 240.0f) * scale);
  EXPECT_EQ(Vec2(platform->DrawableSize()), context->ScreenSize());
  // The pointer maps with the new size: the top-left point is the top row of pixels.
  SDL_Event motion{};
  // The position fields are left at zero, which is the top-left point. At a scale of 1 the
  // expected y is 240 - 1 = 239.
  motion.type = SDL_MOUSEMOTION;
  Push(motion);
  context->Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(context->GetInput().Pointer().y, context->ScreenSize().y - 1.0f);
}

TEST_F(WindowTest, WithoutVsyncFramesAreSpacedByTheTargetFrameRate) {
  OpenWindow();  // vsync off
  if (HasFatalFailure() || IsSkipped()) return;
  // The lower bound below tells something about the pacing only if the display is not already
  // holding frames back.
  ASSERT_FALSE(platform->VsyncActive());
  platform->SetPacing(true);
  context->GetClock().SetTargetFrameRate(25);  // 40 ms
  const Uint64 start = SDL_GetPerformanceCounter();
  // Six frames have five gaps between them. At 40 ms a gap that is 200 ms, and the check below
  // allows 2 ms less, so 198 ms is the least that passes. The time comes from SDL's counter, not
  // from the step passed to Frame.
  for (int i = 0; i < 6; ++i) context->Frame(1.0f / 25.0f);
  const double elapsed =
      static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  // Only the lower bound: a loaded machine may run slower, never faster.
  EXPECT_GE(elapsed, 5 * 0.040 - 0.002);
}

TEST_F(WindowTest, PointerVisibilityFollowsTheInputModel) {
  OpenWindow();
  if (HasFatalFailure() || IsSkipped()) return;
  context->GetInput().SetPointerVisible(false);
  context->Frame(1.0f / 60.0f);
  // SDL_QUERY reads the cursor state without changing it. The model's setting reaches SDL during a
  // frame, which is why one is run first.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  context->GetInput().SetPointerVisible(true);
  context->Frame(1.0f / 60.0f);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, F11TogglesFullscreenAndBack) {
  OpenWindow();
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_FALSE(platform->Fullscreen());
  // Zeroing the event leaves `repeat` at 0, so it counts as a fresh press and not as the repeat of
  // a held key.
  SDL_Event f11{};
  f11.type = SDL_KEYDOWN;
  f11.key.keysym.sym = SDLK_F11;
  Push(f11);
  context->Frame(1.0f / 60.0f);
  EXPECT_TRUE(platform->Fullscreen());
  f11.type = SDL_KEYUP;
  Push(f11);
  // Release and new press share one frame and must toggle exactly once. A second toggle would
  // leave the window in fullscreen.
  f11.type = SDL_KEYDOWN;
  Push(f11);
  context->Frame(1.0f / 60.0f);
  EXPECT_FALSE(platform->Fullscreen());
}

TEST_F(WindowTest, FramebufferReadsAreTopRowFirstAndRoundTripThroughPng) {
  OpenWindow(IVec2(64, 48));
  if (HasFatalFailure() || IsSkipped()) return;
  const IVec2 size = platform->DrawableSize();
  // Red upper half, blue lower half, drawn with GL's bottom-left origin.
  glViewport(0, 0, size.x, size.y);
  // glClear is bounded by the scissor box and not by the viewport, so the scissor must be off for
  // blue to cover the whole picture.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // Subtracting the half keeps odd heights covered: 48 rows split into 24 and 24, while 49 would
  // give 24 and 25.
  glScissor(0, size.y / 2, size.x, size.y - size.y / 2);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  const Picture shot = ReadFramebuffer(size);
  ASSERT_TRUE(shot.Valid());
  // Row 0 of the picture is the top of the window, so the read has to turn GL's bottom-up rows
  // around.
  EXPECT_EQ(shot.At(0, 0), Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(shot.At(size.x - 1, size.y - 1), Color(0.0f, 0.0f, 1.0f, 1.0f));

  const fs::path file = folder.Path() / "shot.png";
  std::string error;
  ASSERT_TRUE(WritePng(shot, file, &error)) << error;
  const std::optional<Picture> back = ReadPng(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, shot.width);
  EXPECT_EQ(back->height, shot.height);
  EXPECT_EQ(back->pixels, shot.pixels);

  // WritePng does not create parent folders; it fails and says so through `error`. An empty
  // picture is refused as well.
  EXPECT_FALSE(WritePng(shot, folder.Path() / "missing" / "folder" / "shot.png", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
  EXPECT_FALSE(WritePng(Picture{}, file, &error));
  EXPECT_FALSE(ReadPng(folder.Path() / "absent.png", &error));
}

TEST_F(WindowTest, OpenGlEsCanBeAskedForDirectly) {
  ::setenv("SOBREMESA_GL", "es", 1);
  // The variable counts while the window is being opened. It is cleared before the check that may
  // return early, so a skip cannot carry it into later tests.
  OpenWindow();
  ::unsetenv("SOBREMESA_GL");
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(platform->Api(), GlApi::Es30);
  EXPECT_FALSE(epoxy_is_desktop_gl());
  EXPECT_NE(platform->GlDescription().find("OpenGL ES 3.0"), std::string::npos) << platform->GlDescription();
}

// ---- The game executable

struct Outcome {
  // Stays at -1 unless the process ends with a proper exit status.
  int exitCode = -1;
  std::string output;  // standard output and error
};

// Runs the game through the shell and waits for it to end. `environment` and `arguments` are
// pasted in as shell text, so callers have to quote their own paths. Settings, state and output
// all land under `folder`.
Outcome RunGame(const std::string& environment, const std::string& arguments, const fs::path& folder) {
  const fs::path out = folder / "output.txt";
  // Settings and log go to the test's folder, never the user's.
  // Leaks that SDL and Mesa keep at exit, and the races of Mesa's
  // uninstrumented rasteriser threads, are not the game's (see CMakeLists.txt).
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Appended after the caller's own options, so those stay in force while leak detection is
  // switched off for the child process.
  const std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
  const char* tsan = std::getenv("TSAN_OPTIONS");
  const std::string tsanOptions =
      std::string(tsan ? tsan : "") + ":suppressions=" + SOBREMESA_TSAN_SUPPRESSIONS;
  // `environment` comes first: env takes its -u options before any assignment.
  const std::string command = "env " + environment + " ASAN_OPTIONS='" + asanOptions + "' TSAN_OPTIONS='" + tsanOptions +
                              "' SOBREMESA_CONFIG_HOME='" + (folder / "config").string() +
                              "' SOBREMESA_STATE_HOME='" + (folder / "state").string() + "' '" +
                              SOBREMESA_GAME_BINARY + "' " + arguments + " >'" + out.string() + "' 2>&1";
  Outcome o;
  const int status = std::system(command.c_str());
  // An end by signal has no exit status and is reported as -1, which no test here accepts.
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  o.output = text.str();
  return o;
}

// A variable that is set but empty counts as no display.
bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

TEST(GameExecutable, WritesAScreenshotOfTheAskedSizeThatIsNotBlank) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  TemporaryFolder folder("sobremesa-game");
  const fs::path shot = folder.Path() / "frame.png";
  const Outcome o = RunGame("", "--windowed --size 320x240 --frames 5 --screenshot '" + shot.string() + "'",
                            folder.Path());
  ASSERT_EQ(o.exitCode, 0) << o.output;
  std::string error;
  const std::optional<Picture> picture = ReadPng(shot, &error);
  ASSERT_TRUE(picture) << error << "\n" << o.output;
  EXPECT_EQ(picture->width, 320);
  EXPECT_EQ(picture->height, 240);
  // Not blank: no single colour covers nearly everything, and some colours cover a lot.
  std::map<std::uint32_t, int> counts;
  // Four bytes make a pixel. Alpha is left out of the key, so (255, 128, 0) becomes 0xFF8000
  // whatever its opacity.
  for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
    const std::uint32_t rgb = (std::uint32_t(picture->pixels[i]) << 16) | (std::uint32_t(picture->pixels[i + 1]) << 8) |
                              picture->pixels[i + 2];
    ++counts[rgb];
  }
  // For 320x240 the total is 76800: the largest colour must stay below 69120 pixels, and a colour
  // is sizeable from 3840 pixels on.
  const int total = picture->width * picture->height;
  int largest = 0, sizeable = 0;
  for (auto [colour, n] : counts) {
    largest = std::max(largest, n);
    if (n >= total / 20) ++sizeable;
  }
  EXPECT_LT(largest, total * 9 / 10) << "one colour covers the picture";
  EXPECT_GE(sizeable, 2);
  EXPECT_NE(o.output.find("screenshot written"), std::string::npos) << o.output;
  // The log file went to the state folder.
  EXPECT_TRUE(fs::exists(folder.Path() / "state" / "sobremesa.log"));
}

TEST(GameExecutable, WithoutADisplayItSaysHowToRunAndExitsWithTwo) {
  TemporaryFolder folder("sobremesa-game");
  // Asked for X11 with no X server; and left to SDL's choice, which falls back
  // to drawing off screen, where nobody would see the game.
  for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11",
                                  "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"}) {
    // The folder is shared by both runs, but the shell's `>` empties output.txt each time, so the
    // checks see the current run alone.
    const Outcome o = RunGame(environment, "--frames 3", folder.Path());
    EXPECT_EQ(o.exitCode, 2) << environment << "\n" << o.output;
    EXPECT_NE(o.output.find("xvfb-run -a build/release/bin/sobremesa"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("sobremesa-console checkers"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("sobremesa-console connect4"), std::string::npos) << o.output;
  }
}

// These runs end before a window is needed, which is why DISPLAY can be removed.
TEST(GameExecutable, HelpAndBadOptions) {
  TemporaryFolder folder("sobremesa-game");
  const Outcome help = RunGame("-u DISPLAY", "--help", folder.Path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--screenshot FILE"), std::string::npos) << help.output;
  const Outcome bad = RunGame("-u DISPLAY", "--frames zero", folder.Path());
  // 64 marks a mistake in the command line, apart from 2 for a missing display and 1 for a
  // screenshot that could not be written.
  EXPECT_EQ(bad.exitCode, 64);
  EXPECT_NE(bad.output.find("--frames"), std::string::npos) << bad.output;
  // A scene the build does not have is named, with those it has, before any window opens.
  const Outcome scene = RunGame("-u DISPLAY", "--scene nowhere", folder.Path());
  EXPECT_EQ(scene.exitCode, 64);
  EXPECT_NE(scene.output.find("unknown scene 'nowhere'"), std::string::npos) << scene.output;
  EXPECT_NE(scene.output.find("placeholder"), std::string::npos) << scene.output;
}

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(GameExecutable, RunsSilentWithoutASoundDeviceAndSoundsWithOne) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  TemporaryFolder folder("sobremesa-game");
  const Outcome silent = RunGame("SDL_AUDIODRIVER=no-such-driver", "--size 64x64 --frames 10", folder.Path());
  // A missing sound device is not an error for the game: it runs its ten frames and exits with 0,
  // logging the fact once and not once per frame.
  EXPECT_EQ(silent.exitCode, 0) << silent.output;
  EXPECT_EQ(Occurrences(silent.output, "no audio device"), 1u) << silent.output;
  // SDL's "dummy" driver pulls like a sound card and plays nothing.
  const Outcome sound = RunGame("SDL_AUDIODRIVER=dummy", "--size 64x64 --frames 10", folder.Path());
  EXPECT_EQ(sound.exitCode, 0) << sound.output;
  EXPECT_EQ(Occurrences(sound.output, "audio device: dummy"), 1u) << sound.output;
  // Together with the line above this shows that a working device does not also report itself as
  // missing.
  EXPECT_EQ(Occurrences(sound.output, "no audio device"), 0u) << sound.output;
}

TEST(GameExecutable, AnUnwritableScreenshotIsAnErrorNotACrash) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  TemporaryFolder folder("sobremesa-game");
  // The folder "no" does not exist, so the write has to fail. Without --frames the game takes the
  // picture of its first frame, which keeps the run short.
  const Outcome o = RunGame("", "--size 64x64 --screenshot '" + (folder.Path() / "no" / "such.png").string() + "'",
                            folder.Path());
  EXPECT_EQ(o.exitCode, 1) << o.output;
  EXPECT_NE(o.output.find("no screenshot: cannot write"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace engine::sdl
