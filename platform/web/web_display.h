// vostik on the page: the frame shown on the stage canvas; used by vostik_present (web_display.cpp)
// and the page's check mode.
//
// vostik_open shows the stage (the whole window, full-screen when the launcher's click got it,
// the pointer hidden) and always succeeds; vostik_present shows the frame; vostik_close hides the
// stage and leaves full-screen. The page's script scales the canvas to the window with its aspect
// kept. No frame is dropped: a page in the background is paced by the browser instead.
//
// Limitations: one stage per page; single-threaded (the module's one thread).
#pragma once

#include <cstdint>

namespace tessora::platform {

// Converts the frame (kFrameWidth x kFrameHeight words 0x00RRGGBB) once into the canvas's RGBA
// bytes and draws it, then waits until the next pass is due (60 per second). Suspends (web_page.h).
void show_frame_on_stage(const std::uint32_t* frame);

// The frame in the canvas's RGBA bytes, in the one buffer the stage draws from (kFramePixels
// words, bytes R, G, B, A). The page calls it once before its first run: a buffer's first use
// costs the browser several milliseconds, which would otherwise come between the click and the
// first frame.
const std::uint8_t* canvas_pixels(const std::uint32_t* frame);

// What the run's passes are drawn at, for the page's record of a live run's passes (the page's
// script keeps it only when asked, ?record-passes): the elapsed time of the pass just drawn and
// the music frame its spectrum ended at. Set by the page's entry point for each run.
struct PassTiming {
    virtual ~PassTiming() = default;
    virtual std::int32_t elapsed_ms() const = 0;
    virtual std::int64_t heard_frame() const = 0;
};
void time_passes_with(const PassTiming* timing);

}  // namespace tessora::platform
