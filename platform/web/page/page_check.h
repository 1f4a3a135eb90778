// The page's check mode: the intro's frames on a fixed timeline, digested by the page; used by the
// page's tests and benchmark.
#pragma once

namespace tessora {

// Renders `passes` passes as tessora-render does (pass n reads elapsed_of_pass(n, 60) = n x 1000 /
// 60 ms, the bars at their defaults) with an all-zero spectrum, or with the spectrum of "tess.ogg"
// (the page's music as it streams in, web_music_stream.h, at 44100 Hz; waited for as far as the
// passes reach) when `music`. Each frame goes to the page for its digest, the last one
// onto the stage; the time spent inside the frame passes is reported at the end. Returns 0, or 1
// when the music was asked for and cannot be decoded.
int run_page_check(int passes, bool music);

}  // namespace tessora
