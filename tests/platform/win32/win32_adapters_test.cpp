// Tests of the Win32 adapters' own logic that needs no sound server: the surface description's
// translation to DirectDraw's, the waveOut sample conversion, a waveOut device that does not exist,
// the frame clock's waits (on the system's calls and on scripted ones), the system's words for an error, a replace that the system refuses, and
// the program's name and icon on its windows and dialogs (this program carries the resources).
#include <gtest/gtest.h>

#include <io.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <limits>
#include <string>
#include <vector>

#include "audio/silent_audio_output.h"
#include "driver/launcher.h"
#include "port/file_names.h"
#include "port/replace_file.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_display_device.h"
#include "platform/win32/win32_frame_clock.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_program_identity.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_waveout_output.h"
#include "platform/win32/win32_window_system.h"

namespace tessora {
namespace {

namespace p = platform;

TEST(Win32SurfaceDesc, GoesToDirectDrawWithThisPlatformsSize) {
    p::SurfaceDesc desc;
    desc.size = p::kSurfaceDescSize;
    desc.flags = p::kDescCaps | p::kDescHeight | p::kDescWidth;
    desc.width = 640;
    desc.height = 480;
    desc.caps = p::kCapsOffscreenPlain;
    const DDSURFACEDESC d = p::to_ddraw(desc);
    // DirectDraw refuses any other size; 108 is the 32-bit programs' value.
    EXPECT_EQ(d.dwSize, sizeof(void*) == 8 ? 120u : 108u);
    EXPECT_EQ(d.dwFlags, static_cast<DWORD>(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH));
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwHeight, 480u);
    EXPECT_EQ(d.ddsCaps.dwCaps, static_cast<DWORD>(DDSCAPS_OFFSCREENPLAIN));
    EXPECT_EQ(d.ddpfPixelFormat.dwSize, 0u);  // no format asked for: the display's
}

// The size above restates what to_ddraw's static_assert already holds; what matters is that
// DirectDraw takes the description. Asked of Wine's DirectDraw, with a size it must refuse beside
// it, so that this check can fail.
TEST(Win32SurfaceDesc, DirectDrawTakesTheTranslatedDescriptionAndRefusesAnotherSize) {
    HMODULE library = LoadLibraryA("ddraw.dll");
    if (library == nullptr) GTEST_SKIP() << "no ddraw.dll";
    using Create = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
    const auto create = reinterpret_cast<Create>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreate")));
    ASSERT_NE(create, nullptr);
    IDirectDraw* direct_draw = nullptr;
    if (FAILED(create(nullptr, &direct_draw, nullptr)) || direct_draw == nullptr) {
        FreeLibrary(library);
        GTEST_SKIP() << "no DirectDraw device (no display)";
    }
    ASSERT_EQ(direct_draw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    p::SurfaceDesc desc;
    desc.size = p::kSurfaceDescSize;
    desc.flags = p::kDescCaps | p::kDescHeight | p::kDescWidth;
    desc.width = 64;
    desc.height = 32;
    desc.caps = p::kCapsOffscreenPlain;
    DDSURFACEDESC d = p::to_ddraw(desc);
    IDirectDrawSurface* surface = nullptr;
    EXPECT_EQ(direct_draw->CreateSurface(&d, &surface, nullptr), DD_OK);
    if (surface != nullptr) surface->Release();
    // The other platform's size (and the portable one's): refused.
    d.dwSize = sizeof(void*) == 8 ? 108 : 120;
    surface = nullptr;
    EXPECT_EQ(direct_draw->CreateSurface(&d, &surface, nullptr), DDERR_INVALIDPARAMS);
    if (surface != nullptr) surface->Release();
    direct_draw->Release();
    FreeLibrary(library);
}

TEST(Win32SurfaceDesc, FlipChainAndPixelFormatPassThrough) {
    p::SurfaceDesc desc;
    desc.size = p::kSurfaceDescSize;
    desc.flags = p::kDescCaps | p::kDescBackBufferCount | p::kDescPixelFormat;
    desc.caps = p::kCapsPrimarySurface | p::kCapsFlip | p::kCapsComplex | p::kCapsVideoMemory;
    desc.back_buffer_count = 1;
    desc.pixel_format = p::pixel_format_for_depth(16);
    const DDSURFACEDESC d = p::to_ddraw(desc);
    EXPECT_EQ(d.dwFlags, 0x1021u);
    EXPECT_EQ(d.ddsCaps.dwCaps, 0x4218u);
    EXPECT_EQ(d.dwBackBufferCount, 1u);
    EXPECT_EQ(d.ddpfPixelFormat.dwSize, 32u);
    EXPECT_EQ(d.ddpfPixelFormat.dwFlags, static_cast<DWORD>(DDPF_RGB));
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xF800u);
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    EXPECT_EQ(d.ddpfPixelFormat.dwBBitMask, 0x001Fu);
}

TEST(Win32SurfaceDesc, LockResultComesBack) {
    static unsigned char pixels[16];
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    d.dwWidth = 640;
    d.dwHeight = 480;
    d.lPitch = 2560 + 64;
    d.lpSurface = pixels;
    d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
    d.ddpfPixelFormat.dwFlags = DDPF_RGB;
    d.ddpfPixelFormat.dwRGBBitCount = 24;
    d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
    p::SurfaceDesc desc;
    desc.size = p::kSurfaceDescSize;
    p::from_ddraw(d, &desc);
    EXPECT_EQ(desc.size, p::kSurfaceDescSize);  // the portable size stays
    EXPECT_EQ(desc.width, 640u);
    EXPECT_EQ(desc.height, 480u);
    EXPECT_EQ(desc.pitch, 2624);
    EXPECT_EQ(desc.surface, pixels);
    EXPECT_EQ(desc.pixel_format.size, p::kPixelFormatSize);
    EXPECT_EQ(desc.pixel_format.flags, p::kPixelFormatRgb);
    EXPECT_EQ(desc.pixel_format.rgb_bit_count, 24u);
    EXPECT_EQ(desc.pixel_format.red_mask, 0xFF0000u);
}

TEST(WaveOutSamples, ClampScaleAndRoundToNearestEven) {
    struct Case {
        float sample;
        std::int16_t pcm;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 32767},
        {-1.0f, -32767},
        {2.0f, 32767},  // clamped
        {-7.5f, -32767},
        {0.5f, 16384},         // 16383.5: the tie goes to the even 16384
        {2.5f / 32767.0f, 2},  // 2.5 (to float precision) rounds to even
        {1.4f / 32767.0f, 1},
        {-1.6f / 32767.0f, -2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 32767},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaveOutAudioOutput::to_pcm16(c.sample), c.pcm) << "sample " << c.sample;
    }
}

class NullSource final : public AudioSource {
  public:
    void render(float* out, int frames) override { std::fill(out, out + 2 * frames, 0.0f); }
};

TEST(WaveOutDevice, ADeviceThatDoesNotExistFailsWithAReason) {
    NullSource source;
    std::string error;
    EXPECT_EQ(WaveOutAudioOutput::open(4000, 44100, source, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Both kinds of coarse wait end no sooner than the deadline, for deadlines past, within the last
// stretch (yielded), and beyond it (the timer or Sleep). How soon after is not judged here: that
// is a speed, measured on real Windows, not under Wine's timers.
TEST(Win32FrameClock, EveryWaitEndsNoSoonerThanItsDeadline) {
    using namespace std::chrono;
    using Wait = p::Win32FrameClock::CoarseWait;
    for (const Wait wait : {Wait::timer_if_available, Wait::sleep}) {
        p::Win32FrameClock clock(wait);
        if (wait == Wait::sleep) {
            EXPECT_FALSE(clock.high_resolution_timer());
        }
        for (const auto ahead : {microseconds(-500), microseconds(0), microseconds(300),
                                 microseconds(2500), microseconds(17000)}) {
            const p::SteadyTime deadline = clock.now() + ahead;
            clock.sleep_until(deadline);
            EXPECT_GE(clock.now(), deadline) << "ahead " << ahead.count() << " us, "
                                             << (clock.high_resolution_timer() ? "timer" : "Sleep");
        }
    }
}

// The frame clock's system calls on a scripted time line: each wait moves the time on by what it
// was asked for, plus `oversleep` (a timer or Sleep wakes late), a yield by 50 us; every call is
// recorded. Nothing waits for real, so which wait the clock takes is seen, not timed.
class ScriptedClockCalls final : public p::Win32ClockCalls {
  public:
    bool grant_timer = true;     // create_high_resolution_timer gives a timer
    bool timer_waits = true;     // wait_timer succeeds
    std::int32_t period_ms = 0;  // the tick asked for with begin_period (0: the default tick)
    std::chrono::microseconds oversleep{600};
    std::vector<std::string> calls;

    p::SteadyTime now() override { return time_; }
    void* create_high_resolution_timer() override {
        calls.push_back(grant_timer ? "create_timer" : "create_timer refused");
        return grant_timer ? &timer_ : nullptr;
    }
    bool wait_timer(void* timer, std::chrono::nanoseconds after) override {
        calls.push_back("wait_timer " + std::to_string(after.count() / 1000) + " us");
        if (timer != &timer_ || !timer_waits) return false;
        time_ += after + oversleep;
        return true;
    }
    void close_timer(void*) override { calls.push_back("close_timer"); }
    void sleep(std::uint32_t ms) override {
        // At the default tick Sleep would round up to 15.6 ms: marked so that a test sees it.
        calls.push_back("sleep " + std::to_string(ms) + " ms" + (period_ms == 1 ? "" : " coarse"));
        time_ += std::chrono::milliseconds(ms) + oversleep;
    }
    void yield() override { time_ += std::chrono::microseconds(50); }
    void begin_period(std::uint32_t ms) override {
        calls.push_back("begin_period " + std::to_string(ms));
        period_ms = static_cast<std::int32_t>(ms);
    }
    void end_period(std::uint32_t ms) override {
        calls.push_back("end_period " + std::to_string(ms));
        period_ms = 0;
    }

  private:
    p::SteadyTime time_{std::chrono::seconds(100)};
    int timer_ = 0;  // its address is the timer's handle
};

// Which coarse wait each system gets: the high-resolution timer where it is granted, else Sleep
// with a 1 ms tick held for the clock's life; never Sleep at the default tick. Each wait is 17 ms
// ahead: the timer stops 0.7 ms short and Sleep 1.5 ms short, the rest is yielded.
TEST(Win32FrameClock, TakesTheFineTimerWhereGrantedAndOtherwiseSleepsAtA1msTick) {
    using Wait = p::Win32FrameClock::CoarseWait;
    struct Case {
        const char* name;
        Wait wait;
        bool grant_timer;
        bool timer_waits;
        bool high_resolution;            // what the clock reports after its waits
        std::vector<std::string> calls;  // made by construction, two waits and destruction
    };
    const Case cases[] = {
        {"timer granted", Wait::timer_if_available, true, true, true,
         {"create_timer", "wait_timer 16300 us", "wait_timer 16300 us", "close_timer"}},
        {"timer refused", Wait::timer_if_available, false, true, false,
         {"create_timer refused", "begin_period 1", "sleep 15 ms", "sleep 15 ms", "end_period 1"}},
        {"Sleep asked for", Wait::sleep, true, true, false,
         {"begin_period 1", "sleep 15 ms", "sleep 15 ms", "end_period 1"}},
        // It is dropped at its first failure; that wait's Sleep keeps the timer's margin.
        {"timer that cannot wait", Wait::timer_if_available, true, false, false,
         {"create_timer", "wait_timer 16300 us", "close_timer", "begin_period 1", "sleep 16 ms",
          "sleep 15 ms", "end_period 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClockCalls calls;
        calls.grant_timer = c.grant_timer;
        calls.timer_waits = c.timer_waits;
        {
            p::Win32FrameClock clock(c.wait, calls);
            for (int k = 0; k < 2; ++k) {
                const p::SteadyTime deadline = clock.now() + std::chrono::microseconds(17000);
                clock.sleep_until(deadline);
                EXPECT_GE(clock.now(), deadline);
                // The yielded stretch is the margin less the oversleep: the coarse wait stopped
                // short of the deadline and did not overshoot it.
                EXPECT_LT(clock.now() - deadline, std::chrono::microseconds(100));
            }
            EXPECT_EQ(clock.high_resolution_timer(), c.high_resolution);
        }
        EXPECT_EQ(calls.calls, c.calls);
        EXPECT_EQ(calls.period_ms, 0) << "the 1 ms tick outlived the clock";
    }
}

// A source that counts what it hands over and tells the output, under its own lock, as the
// sound system does.
class CountingSource final : public AudioSource {
  public:
    void render(float* out, int frames) override {
        std::lock_guard<std::mutex> lock(mutex);
        std::fill(out, out + 2 * frames, 0.0f);
        produced += frames;
        if (output != nullptr) output->on_rendered(frames);
    }
    std::mutex mutex;
    AudioOutput* output = nullptr;
    std::int64_t produced = 0;  // frames
};

// The spectrum follows what is heard: frames handed over less queued_frames(). A queue that read 0
// would put the spectrum 370 ms ahead of the sound; one that read everything would freeze it.
// Needs a waveOut device: run_intro_wine.sh runs this with its sound server and
// TESSORA_EXPECT_WAVEOUT=1, where a missing device fails; elsewhere it is skipped.
TEST(WaveOutDevice, TheQueueIsWhatWasHandedOverLessWhatTheDeviceHasPlayed) {
    CountingSource source;
    std::string error;
    auto output = WaveOutAudioOutput::open(-1, 44100, source, &error);
    if (output == nullptr) {
        if (std::getenv("TESSORA_EXPECT_WAVEOUT") != nullptr)
            FAIL() << "no waveOut device: " << error;
        GTEST_SKIP() << "no waveOut device: " << error;
    }
    {
        std::lock_guard<std::mutex> lock(source.mutex);
        source.output = output.get();
    }
    output->resume();
    constexpr std::int64_t ring = WaveOutAudioOutput::kBuffers * WaveOutAudioOutput::kBufferFrames;
    bool saw_a_queue = false;
    std::int64_t heard = 0;
    // Polls until a second has been heard; only a hang reaches the limit.
    for (int poll = 0; poll < 120 * 100 && heard < 44100; ++poll) {
        Sleep(10);
        std::lock_guard<std::mutex> lock(source.mutex);
        const std::int64_t queued = output->queued_frames();
        ASSERT_GE(queued, 0);
        ASSERT_LE(queued, source.produced);
        ASSERT_LE(queued, ring) << "more queued than the ring of buffers holds";
        if (queued > 0) saw_a_queue = true;
        ASSERT_GE(source.produced - queued, heard) << "what was heard went back";
        heard = source.produced - queued;
    }
    EXPECT_TRUE(saw_a_queue) << "the device never held a frame not yet heard";
    EXPECT_GE(heard, 44100) << "the device's position never moved";
    output->close();
}

TEST(Win32Text, TheSystemsWordsForAnErrorComeWithoutTheLineBreak) {
    const std::string words = p::system_error_text(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(words.rfind("error ", 0), 0u) << words;  // the system's text, not the fallback
    EXPECT_NE(words.back(), '\n');
    EXPECT_NE(words.back(), '\r');
    EXPECT_NE(words.back(), '.');  // it goes inside longer messages
    EXPECT_EQ(p::system_error_text(0xFFFF1234), "error 4294906420");  // a code with no text
}

// The fault this mends: MoveFileEx sets no errno, so the message said "unknown error" (or a stale
// one). The destination is held open without delete sharing, as a player holds a video.
TEST(ReplaceFile, AMoveTheSystemRefusesSaysWhyAndLeavesTheSourceInPlace) {
    const std::string from = "replace-source.tmp";
    const std::string to = "replace-held.tmp";
    for (const std::string& name : {from, to}) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(name.c_str(), f);
        std::fclose(f);
    }
    const HANDLE held = CreateFileW(p::widen(to).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::string why;
    EXPECT_FALSE(replace_file(from.c_str(), to.c_str(), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find("unknown error"), std::string::npos) << why;
    CloseHandle(held);
    EXPECT_NE(GetFileAttributesW(p::widen(from).c_str()), INVALID_FILE_ATTRIBUTES);
    // Once the destination is free, the same move succeeds.
    EXPECT_TRUE(replace_file(from.c_str(), to.c_str(), &why)) << why;
    DeleteFileW(p::widen(to).c_str());
}

p::LResult default_procedure(p::WindowHandle window, std::uint32_t message, p::WParam wparam,
                             p::LParam lparam) {
    return DefWindowProcA(p::to_hwnd(window), message, wparam, lparam);
}

// Width in pixels of an icon's image (0: no icon).
int icon_width(HICON icon) {
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// `large` and `small_icon` are the program's icons (the large one at the system's size), or both
// none.
void expect_program_icons(HICON large, HICON small_icon, bool icon) {
    EXPECT_EQ(large, icon ? p::win32_program_icon(false) : nullptr);
    EXPECT_EQ(small_icon, icon ? p::win32_program_icon(true) : nullptr);
    EXPECT_EQ(icon_width(large), icon ? GetSystemMetrics(SM_CXICON) : 0);
    if (icon) {
        EXPECT_NE(small_icon, nullptr);
    }
}

std::string window_text(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The fault this mends: under Wine the intro's window was "Unnamed Window" without an icon.
TEST(Win32ProgramIdentity, TopLevelWindowsWithoutATitleShowTheNameAndEveryClassTheIcon) {
    struct Case {
        const char* what;
        const char* name;      // the program's name set
        std::int32_t icon_id;  // its icon group
        const char* title;     // asked for at creation
        bool child;
        const char* caption;  // the window's text
        bool icon;            // the class has the icon, both sizes
    };
    const Case cases[] = {
        {"no title", "tessora", kIconGroupId, "", false, "tessora", true},
        {"null title", "tessora", kIconGroupId, nullptr, false, "tessora", true},
        {"a title of its own", "tessora", kIconGroupId, "probe", false, "probe", true},
        {"a child's text is no caption", "tessora", kIconGroupId, "", true, "", true},
        {"no identity set", nullptr, 0, "", false, "", false},
        {"an icon the program lacks", "tessora", 4242, "", false, "tessora", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p::set_win32_program_identity(c.name, c.icon_id);
        p::Win32WindowSystem windows;
        p::WindowClass window_class;
        window_class.procedure = &default_procedure;
        window_class.cursor = windows.load_cursor(p::ModuleHandle::none, p::kCursorArrow);
        window_class.class_name = "identity-test";
        ASSERT_NE(windows.register_class(window_class), 0);
        const p::ModuleHandle module = windows.module_handle(nullptr);
        p::WindowHandle parent = p::WindowHandle::none;
        if (c.child) {
            parent = windows.create_window(0, "identity-test", "parent", p::kStyleOverlappedWindow,
                                           0, 0, 200, 200, p::WindowHandle::none, module, nullptr);
        }
        const std::uint32_t style = c.child ? WS_CHILD : p::kStyleOverlappedWindow;
        const p::WindowHandle window = windows.create_window(0, "identity-test", c.title, style, 0,
                                                             0, 100, 100, parent, module, nullptr);
        const HWND hwnd = p::to_hwnd(window);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(window_text(hwnd), c.caption);
        const auto large = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON));
        const auto small_icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICONSM));
        expect_program_icons(large, small_icon, c.icon);
        windows.destroy_window(window);
        if (parent != p::WindowHandle::none) windows.destroy_window(parent);
        EXPECT_TRUE(windows.unregister_class("identity-test", p::ModuleHandle::none));
    }
    p::set_win32_program_identity(nullptr, 0);
}

TEST(Win32ProgramIdentity, DialogsGetTheIconAndTheNameOnlyWhereTheyHaveNoCaption) {
    struct Case {
        const char* what;
        const char* name;
        std::int32_t icon_id;
        const char* before;  // the dialog's caption from its template
        const char* after;
        bool icon;
    };
    const Case cases[] = {
        {"no caption", "tessora", kIconGroupId, "", "tessora", true},
        {"a caption of its own stays", "tessora", kIconGroupId, "Chosen", "Chosen", true},
        {"no identity set", nullptr, 0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p::set_win32_program_identity(c.name, c.icon_id);
        const HWND dialog = CreateWindowExA(0, "STATIC", c.before, WS_POPUP, 0, 0, 50, 50, nullptr,
                                            nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(dialog, nullptr);
        p::give_win32_dialog_identity(dialog);
        EXPECT_EQ(window_text(dialog), c.after);
        const auto large = reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
        const auto small_icon =
            reinterpret_cast<HICON>(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0));
        expect_program_icons(large, small_icon, c.icon);
        DestroyWindow(dialog);
    }
    p::set_win32_program_identity(nullptr, 0);
}

// What the launcher's procedure finds on its dialog when it starts.
struct LauncherSeen {
    std::string caption;
    HICON large_icon = nullptr;
    HICON small_icon = nullptr;
};
LauncherSeen g_launcher_seen;

BOOL CALLBACK note_dialog(HWND window, LPARAM) {
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (std::string(class_name) != "#32770") return TRUE;
    g_launcher_seen.caption = window_text(window);
    g_launcher_seen.large_icon =
        reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0));
    g_launcher_seen.small_icon =
        reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
    return FALSE;
}

bool look_and_start(p::Dialog* dialog, std::uint32_t message, p::WParam, p::LParam) {
    if (message != p::kMessageInitDialog) return false;
    EnumThreadWindows(GetCurrentThreadId(), &note_dialog, 0);
    dialog->end_dialog(1);
    return true;
}

// The launcher from the program's own template (no caption, by design), as the intro shows it.
TEST(Win32ProgramIdentity, TheLauncherShowsTheNameAndTheIcon) {
    p::set_win32_program_identity("tessora", kIconGroupId);
    p::Win32WindowSystem windows;
    p::Win32Desktop desktop(windows);
    g_launcher_seen = LauncherSeen{};
    const std::intptr_t result = desktop.dialog_box(p::ModuleHandle::none, kLauncherTemplateId,
                                                    p::WindowHandle::none, &look_and_start, 0);
    if (result == -1) GTEST_SKIP() << "no dialog can be shown here";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(g_launcher_seen.caption, "tessora");
    expect_program_icons(g_launcher_seen.large_icon, g_launcher_seen.small_icon, true);
    p::set_win32_program_identity(nullptr, 0);
}

}  // namespace
}  // namespace tessora

namespace tessora {
namespace {

// A file the programs open is never inherited by a program they start (ffmpeg): an inherited
// handle of a raw output kept the file open, and its rename over the destination failed.
TEST(Win32FileNames, AnOpenedFileIsNotInherited) {
    const std::string path = "tessora-open-file-test.bin";
    for (const char* mode : {"wb", "rb"}) {
        std::FILE* file = platform::open_file(path, mode);
        ASSERT_NE(file, nullptr) << mode;
        DWORD flags = 0;
        ASSERT_TRUE(GetHandleInformation(
            reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), &flags));
        EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << mode;
        std::fclose(file);
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tessora
