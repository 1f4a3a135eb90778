// Interfaces between the sound system and an output device backend (SDL, silent clock, scripted
// test device).
//
// An output pulls interleaved stereo float frames from its AudioSource on a thread of its choice
// (SDL's audio thread, a timer thread, or the test's own thread for the scripted device) and
// tells, on request, how many of the frames it was given have not been heard yet.
#pragma once

#include <cstdint>

namespace tessora {

class AudioSource {
  public:
    virtual ~AudioSource() = default;

    // Called by the output on its playback thread: fill `frames` interleaved stereo frames
    // (full scale +-1.0) into out, which the output owns. Never blocks for long, never allocates.
    // Before returning, the source calls the output's on_rendered(frames) with its lock held.
    virtual void render(float* out, int frames) = 0;
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // Output rate in Hz, fixed while open.
    virtual int rate() const = 0;

    // Start or continue pulling frames / stop pulling. Called on the main thread, never while the
    // source's lock is held (an output may wait for its playback thread here).
    virtual void resume() = 0;
    virtual void pause() = 0;

    // Stops the playback thread for good; render() is not called after this returns.
    virtual void close() = 0;

    // Called by the source inside render(), under the source's lock, when `frames` frames have
    // just been handed over. Clock-based backends stamp the time here.
    virtual void on_rendered(int frames) = 0;

    // Frames handed over but not yet heard, >= 0. Called by the source under its lock, so that it
    // matches the source's own count of frames rendered. Never blocks.
    virtual std::int64_t queued_frames() const = 0;
};

}  // namespace tessora
