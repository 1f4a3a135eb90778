// The page's script as the web backend sees it: functions written in JavaScript
// (platform/web/library_tessora.js), called only by the web_*.cpp files of platform/.
//
// Every call comes from the module's one thread. Calls marked "suspends" give the browser its
// turn: the module's stack is put aside until the page resumes it (Emscripten's Asyncify), so
// events, the audio clock and the screen move on meanwhile. Pointers point into the module's
// memory and are read during the call only.
#pragma once

#include <cstdint>

extern "C" {

// --- clock ---
// The run's clock in milliseconds. While the music plays (from the return of
// tessora_page_audio_play until tessora_page_audio_close) it follows the music heard
// (tessora_page_audio_position): it stands still while the music waits, and runs slower with an
// audio clock that runs slower than real time. Otherwise performance.now(). In the page's test
// option ?from=SECONDS (platform/web/page/README.md) it jumps SECONDS ahead at the first frame
// drawn after the music started.
double tessora_page_milliseconds();

// --- keys ---
// Key codes of the page's key state: 0 Esc, 1 Up, 2 Down. True when the key is down now or was
// pressed since the previous poll of it (the poll clears that). Leaving full-screen during a run
// counts as Esc (the browser takes Esc to leave full-screen and does not pass it on).
bool tessora_page_key_pressed(int key);

// --- the launcher: the page's one button ---
// Shows the button, waits for a click on it or Enter, then hides it. The same click resumes the
// page's audio and, when `fullscreen`, asks for full-screen. Returns 1. Suspends.
int tessora_page_launcher(bool fullscreen);
// Shows `caption` and `text` with an OK button and waits until it is pressed. Suspends.
void tessora_page_message(const char* caption, const char* text);

// --- the stage: the canvas that shows the frame ---
// Shows the stage (the whole window; full-screen when the launcher got it) and hides the pointer.
void tessora_page_show_stage();
// Hides the stage, leaves full-screen, shows the pointer.
void tessora_page_hide_stage();
// Draws width x height RGBA pixels (bytes R, G, B, A) onto the canvas, then waits until the next
// pass is due: passes are paced to 60 per second whatever the display's refresh rate. Suspends.
void tessora_page_present(const std::uint8_t* rgba, int width, int height);
// A pass of a live run, before it is shown: its elapsed time, the music frame its spectrum ended
// at, and its frame's bytes (as tessora-render --raw writes them), for ?record-passes.
void tessora_page_pass_drawn(int elapsed_ms, double heard_frame, const std::uint8_t* bytes,
                             int size);
// Whether the page keeps a record of the runs' passes (?record-passes): 1 or 0.
int tessora_page_records_passes();

// --- Web Audio ---
// Opens the page's audio at `rate` Hz (the context starts suspended until the launcher's click).
// Returns the rate it runs at, or 0 when the page has no Web Audio.
int tessora_page_audio_open(int rate);
// Starts the music (the page's streamed music, web_music_stream.h, at `rate` Hz) from its first
// frame (with ?from=SECONDS, from that point of it); the page hands Web Audio its samples in pieces
// as they are decoded. Returns when the music is first heard, so that the run's start stamp and
// first pass come with its sound; a context that does not start within 3 s is given up (the run
// goes on silent, on the page's clock). `rate` 0: there is no music to play (the clock stays at
// -1), and it returns at once. Suspends.
void tessora_page_audio_play(int rate);
// Gain of what is heard, 0 to 1.
void tessora_page_audio_volume(double volume);
// Seconds of the music heard so far: the audio clock (currentTime, less the output latency
// assumed at the start) mapped onto the music frames played, carried on by the page's clock
// between the audio clock's steps (within 20 ms of it, never back); negative before the music
// starts. While the music waits for more samples, or the context is suspended, it stands still,
// and the run's clock with it. Without Web Audio, or when the context did not start (no sound
// device), the page's clock since the start.
double tessora_page_audio_position();
// Stops the music; another open may follow. The page keeps the position it stopped at.
void tessora_page_audio_close();

// --- the page's check mode ---
// Waits until `frames` frames of the music are decoded, or no more will come. Suspends.
void tessora_page_music_wait(double frames);
// Hands frame `pass` (bytes little-endian words, as in memory) to the page, which takes its
// SHA-256 digest.
void tessora_page_check_frame(int pass, const std::uint8_t* bytes, int size);
// The check is over: `passes` frames, `busy_ms` spent inside the frame passes.
void tessora_page_check_done(int passes, double busy_ms);
}
