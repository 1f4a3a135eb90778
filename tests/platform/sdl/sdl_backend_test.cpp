// Tests of the SDL display that need no display server: no server means no display, passes still
// paced; the letterbox rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "port/vostik.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_letterbox.h"
#include "tests/support/scripted_clock.h"

namespace tessora {
namespace {

// Sets or clears an environment variable for the scope of one test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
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

void expect_open_fails_at_its_first_step() {
    platform::set_sdl_display_pacing(nullptr, std::chrono::steady_clock::duration::zero());
    EXPECT_EQ(vostik_open("", 640, 480, 1), 0);
    EXPECT_FALSE(platform::sdl_display_state().open);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video was left running";
    vostik_present(nullptr);  // shows nothing, touches nothing
    vostik_close();
    EXPECT_EQ(platform::sdl_display_state().shown, 0u);
}

TEST(SdlDisplay, WithoutAnyDisplayServerTheDisplayCannotBeOpened) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    expect_open_fails_at_its_first_step();
}

TEST(SdlDisplay, AnInvisibleVideoDriverCountsAsNoDisplay) {
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        ScopedEnv display("DISPLAY", ":31999");  // set, but SDL is told to use an invisible driver
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        expect_open_fails_at_its_first_step();
    }
}

TEST(SdlDisplay, WithoutADisplayEveryPassStillTakesItsFrameTime) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    platform::ScriptedClock clock;
    const auto frame_time = std::chrono::ceil<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / 60));
    platform::set_sdl_display_pacing(&clock, frame_time);
    ASSERT_EQ(vostik_open("", 640, 480, 1), 0);
    std::vector<std::uint32_t> frame(640 * 480);
    platform::SteadyTime last{};
    for (int pass = 0; pass < 5; ++pass) {
        clock.time += std::chrono::milliseconds(2);  // the pass's own work
        vostik_present(frame.data());
        if (pass > 0) {
            EXPECT_EQ(clock.time - last, frame_time) << pass;
        }
        last = clock.time;
    }
    vostik_close();
    platform::set_sdl_display_pacing(nullptr, frame_time);
}

TEST(Letterbox, PictureFitsTheOutputWithItsAspectKept) {
    struct Case {
        std::int32_t width, height;
        platform::PictureArea want;
    };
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
