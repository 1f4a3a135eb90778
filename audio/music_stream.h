// One playing music file: decoder, rate converter and the history the spectrum is read from; owned
// by SoundSystem.
//
// Not thread-safe by itself: SoundSystem calls render_add() on the output thread and every other
// member on the main thread, always under its own lock.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/rate_converter.h"
#include "audio/mono_history.h"
#include "audio/music_decoder.h"

namespace tessora {

class MusicStream {
  public:
    // Frames of history kept for the spectrum: the window plus everything an output may still hold.
    static constexpr int kHistoryFrames = 1 << 16;
    // Largest render_add() chunk handled in one step; larger requests are split.
    static constexpr int kChunkFrames = 2048;

    // out_rate: the output rate in Hz. Allocates everything the stream will need.
    explicit MusicStream(int out_rate);

    // Opens the file (see MusicDecoder::open; `cancelled` stops a long opening). False: nothing
    // playable.
    bool open(const char* path, std::uint64_t offset, std::uint64_t length,
              bool (*cancelled)() = nullptr);

    // What is wrong with the open file, as MusicDecoder::note says it; "" for a whole file.
    std::string note() const { return decoder_.note(); }

    // Playing streams are rendered; a new stream is not playing.
    bool playing() const { return playing_; }
    void set_playing(bool on) { playing_ = on; }

    // Back to the first frame of the music. The history and its frame count go on.
    void restart();

    // Adds `frames` stereo frames of the music to mix (interleaved, accumulated) and records their
    // mid signal for the spectrum. After the music's end it adds nothing and records silence.
    // Allocates nothing.
    void render_add(float* mix, int frames);

    // True once every frame of the music has been rendered.
    bool ended() const { return converter_.ended(); }

    const MonoHistory& history() const { return history_; }

  private:
    MusicDecoder decoder_;
    RateConverter converter_;
    MonoHistory history_;
    std::vector<float> scratch_;  // kChunkFrames stereo frames
    bool playing_ = false;
};

}  // namespace tessora
