// Tests of the Win32 adapters' own logic that needs no window or sound server: the surface description's
// translation to DirectDraw's, the waveOut sample conversion, a waveOut device that does not exist,
// the frame clock's waits, the system's words for an error and a replace that the system refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <limits>
#include <string>

#include "audio/silent_audio_output.h"
#include "platform/win32/win32_waveout_output.h"
#include "platform/win32/win32_display_device.h"
#include "platform/win32/win32_frame_clock.h"
#include "platform/win32/win32_text.h"
#include "platform/replace_file.h"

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

}  // namespace
}  // namespace tessora
