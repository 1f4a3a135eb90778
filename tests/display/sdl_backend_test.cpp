// Tests of the SDL backend that need no display: no display server means no display system; the letterbox rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "display/vostik.h"
#include "display/vostik_state.h"
#include "platform/letterbox.h"
#include "platform/sdl_window_system.h"

namespace tessora {
namespace {

// Sets or clears an environment variable for the scope of one test.
class ScopedEnv {
  public:
    // A null value removes the variable for the scope. Only the pointer to the name is kept, so
    // the name must outlive the object, as the string literals used here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set, which differs from being set to an
        // empty string, so it is removed again.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Callers must arrange the environment first, since the window system is built and opened in here.
// The system is a local, so the display is closed and the system uninstalled before it goes out of
// scope.
void expect_open_fails_at_its_first_step() {
    platform::SdlWindowSystem system;
    platform::install_window_system(&system);
    EXPECT_EQ(vostik_open("", 640, 480, 1), 0);
    EXPECT_EQ(vostik_state().ddraw_library, platform::LibraryHandle::none);
    EXPECT_EQ(vostik_state().window, platform::WindowHandle::none) << "no window was made";
    EXPECT_EQ(system.video_driver(), nullptr);
    vostik_present(nullptr);  // does nothing, touches nothing
    vostik_close();
    platform::install_window_system(nullptr);
}

TEST(SdlBackend, WithoutAnyDisplayServerTheDisplaySystemCannotBeLoaded) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    expect_open_fails_at_its_first_step();
}

TEST(SdlBackend, AnInvisibleVideoDriverCountsAsNoDisplaySystem) {
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        ScopedEnv display("DISPLAY", ":31999");  // set, but SDL is told to use an invisible driver
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        expect_open_fails_at_its_first_step();
    }
}

// A clock that moves only when slept on or told to.
class ScriptedClock final : public platform::FrameClock {
  public:
    platform::SteadyTime now() override { return time; }
    // A deadline already past leaves the time alone; the clock never runs backwards.
    void sleep_until(platform::SteadyTime deadline) override { time = std::max(time, deadline); }
    platform::SteadyTime time{};
};

TEST(SdlBackend, WithoutADisplayEveryPassStillTakesItsFrameTime) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // Declared before the system that holds a pointer to it, so it is destroyed after that system.
    ScriptedClock clock;
    platform::SdlOptions options;
    options.clock = &clock;
    platform::SdlWindowSystem system(options);
    platform::install_window_system(&system);
    ASSERT_EQ(vostik_open("", 640, 480, 1), 0);
    // Rounded up to whole clock ticks: with nanosecond ticks, 1/60 s becomes 16,666,667 ns.
    const auto frame_time = std::chrono::ceil<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / 60));
    std::vector<std::uint32_t> frame(640 * 480);
    platform::SteadyTime last{};
    for (int pass = 0; pass < 5; ++pass) {
        clock.time += std::chrono::milliseconds(2);  // the pass's own work
        vostik_present(frame.data());
        // The first pass has no earlier end to measure from.
        if (pass > 0) {
            EXPECT_EQ(clock.time - last, frame_time) << pass;
        }
        // Taken after the present, so each gap covers the 2 ms of work plus the wait.
        last = clock.time;
    }
    vostik_close();
    platform::install_window_system(nullptr);
}

TEST(SdlBackend, OnlyTheDisplaySystemsLibraryIsOffered) {
    platform::SdlWindowSystem system;
    EXPECT_EQ(system.load_library("kernel32.dll"), platform::LibraryHandle::none);
    EXPECT_EQ(system.load_library(nullptr), platform::LibraryHandle::none);
    EXPECT_EQ(system.find_function(platform::LibraryHandle::none, "DirectDrawCreate"), nullptr);
}

TEST(Letterbox, PictureFitsTheOutputWithItsAspectKept) {
    struct Case {
        std::int32_t width, height;
        platform::Rect want;
    };
    // Rectangles are left, top, right, bottom. For 1280 x 800 the height limits the scale to
    // 800/480, the width is 1066.67 cut to 1066, and the spare 214 pixels put 107 on the left, so
    // the right edge is 107 + 1066 = 1173. For 1280 x 1024 the width limits it to 2, and the spare
    // 64 rows give 32 above.
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1280, 800, {107, 0, 1173, 800}},  // bars left and right
        {1920, 1080, {240, 0, 1680, 1080}},
        {2560, 1440, {320, 0, 2240, 1440}},
        {1280, 1024, {0, 32, 1280, 992}},  // bars above and below
        {800, 1000, {0, 200, 800, 800}},
        {641, 480, {0, 0, 640, 480}},  // an odd spare pixel goes to the right
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::letterbox_rect(c.width, c.height, 640, 480), c.want)
            << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace tessora
