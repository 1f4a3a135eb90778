// A whole music file decoded into memory, and its spectrum at any playback time.
#include "audio/decoded_music.h"

#include <algorithm>

#include "audio/rate_converter.h"
#include "audio/music_decoder.h"

namespace tessora {

bool DecodedMusic::load(const char* path, int rate, std::int64_t max_frames, bool (*cancelled)()) {
    rate_ = 0;
    channels_ = 0;
    cut_short_ = false;
    format_ = MusicFormat::unknown;
    stereo_.clear();
    mono_.clear();
    note_.clear();
    MusicDecoder decoder;
    if (!decoder.open(path, 0, 0, cancelled)) {
        problem_ = decoder.problem();
        return false;
    }
    problem_.clear();
    const int out_rate = rate > 0 ? rate : decoder.rate();
    // The length the file claims (its last granule position) is only a hint: a damaged or hostile
    // file may claim anything. Reserve for it only up to a bound; beyond, the vector grows as the
    // frames really arrive.
    constexpr std::int64_t kMaxReservedFrames = std::int64_t{1}
                                                << 24;  // 6 min at 44.1 kHz, 128 MiB
    const std::int64_t claimed = decoder.total_frames();
    if (claimed > 0) {
        const double estimate =
            static_cast<double>(claimed) * out_rate / std::max(1, decoder.rate()) + 16.0;
        std::int64_t reserve = estimate < static_cast<double>(kMaxReservedFrames)
                                   ? static_cast<std::int64_t>(estimate)
                                   : kMaxReservedFrames;
        if (max_frames > 0) reserve = std::min(reserve, max_frames);
        stereo_.reserve(static_cast<std::size_t>(2 * reserve));
    }
    RateConverter resampler(out_rate);
    resampler.reset(decoder.rate());
    constexpr int kChunk = 4096;
    std::vector<float> chunk(2 * kChunk);
    for (;;) {
        if (cancelled != nullptr && cancelled()) {
            stereo_.clear();
            stereo_.shrink_to_fit();
            return false;
        }
        int want = kChunk;
        if (max_frames > 0) {
            const std::int64_t left = max_frames - static_cast<std::int64_t>(stereo_.size() / 2);
            if (left <= 0) break;
            want = static_cast<int>(std::min<std::int64_t>(left, kChunk));
        }
        const int made = resampler.produce(decoder, chunk.data(), want);
        stereo_.insert(stereo_.end(), chunk.begin(), chunk.begin() + 2 * made);
        if (made < want) break;
    }
    const std::size_t frames = stereo_.size() / 2;
    mono_.resize(frames);
    for (std::size_t i = 0; i < frames; ++i)
        mono_[i] = 0.5f * (stereo_[2 * i] + stereo_[2 * i + 1]);
    rate_ = out_rate;
    channels_ = decoder.channels();
    format_ = decoder.format();
    cut_short_ = decoder.findings().cut_short;
    note_ = decoder.note();
    return true;
}

void DecodedMusic::spectrum_at(std::int64_t elapsed_ms, float* out) {
    spectrum_ending_at(elapsed_ms * rate_ / 1000, out);  // before the start: all silence anyway
}

void DecodedMusic::spectrum_ending_at(std::int64_t end, float* out) {
    analyser_.analyse_ending_at(mono_.data(), static_cast<std::int64_t>(mono_.size()), end, out);
}

}  // namespace tessora
