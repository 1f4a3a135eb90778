// A music file of any format, with one diagnosis (see music_decoder.h).
#include "audio/music_decoder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "port/file_names.h"

namespace tessora {
namespace {

// Frames decoded at open() to learn that the file holds audio.
constexpr int kFirstFrames = 1024;

}  // namespace

MusicDecoder::MusicDecoder() = default;
MusicDecoder::~MusicDecoder() = default;

// Checks go from the path to the byte range, the format told from the content, the decoder's
// headers and a first read of real audio. decoder_ and format_ are set only once that read gives
// frames, so is_open() is true only for a file that has decoded some audio; a failure on the way
// leaves the object closed.
bool MusicDecoder::open(const std::string& path, std::uint64_t offset, std::uint64_t length,
                        bool (*cancelled)()) {
    close();
    problem_ = music_file_problem(path);
    if (!problem_.empty()) return false;
    FileView view;
    if (!view.open(path, offset, length)) {
        problem_ = view.file == nullptr ? "cannot be read" : "is empty";
        return false;
    }
    const MusicKind kind = identify_music(view.file, view.begin, view.end);
    if (kind.format == MusicFormat::unknown) {
        problem_ = "is " + kind.found + ", not music this program reads (" + kMusicFormatsRead +
                   " are)";
        return false;
    }
    const std::string no_audio =
        std::string("holds no ") + music_format_name(kind.format) + " audio that decodes";
    auto decoder = open_format_decoder(kind.format, path, kind.audio_begin, view.end, cancelled);
    // Asked before the null test: a cancelled opening may give no decoder either, and would
    // otherwise be reported as damaged headers.
    if (cancelled != nullptr && cancelled()) {
        problem_.clear();
        return false;
    }
    if (decoder == nullptr) {
        problem_ = no_audio + " (damaged headers?)";
        return false;
    }
    first_.assign(2 * kFirstFrames, 0.0f);
    const int got = decoder->read_stereo(first_.data(), kFirstFrames, &first_rate_);
    if (got <= 0) {
        problem_ = no_audio + (decoder->findings().cut_short ? " (cut short?)" : "");
        first_.clear();
        return false;
    }
    // The read may give fewer than kFirstFrames, and read_stereo() counts what is left from the
    // size of first_: 500 frames leave 1000 floats, with no silence behind them.
    first_.resize(2 * static_cast<std::size_t>(got));
    first_given_ = 0;
    at_start_ = true;
    decoder_ = std::move(decoder);
    format_ = kind.format;
    return true;
}

void MusicDecoder::close() {
    decoder_.reset();
    format_ = MusicFormat::unknown;
    problem_.clear();
    first_.clear();
    first_given_ = 0;
}

std::string MusicDecoder::note() const {
    const DecoderFindings found = findings();
    if (found.cut_short) return "is cut short (damaged or incomplete): it plays up to the cut";
    if (found.skipped_bytes > 0) {
        return "is damaged (" + std::to_string(found.skipped_bytes) +
               " bytes unreadable): it plays what decodes";
    }
    return "";
}

bool MusicDecoder::rewind() {
    if (!decoder_) return false;
    // After open() the first frames still wait in first_ and the decoder stands behind them;
    // rewinding it here while keeping them would play them twice.
    if (at_start_) return true;  // nothing given out yet
    if (!decoder_->rewind()) return false;
    first_.clear();  // the decoder gives the first frames again itself
    first_given_ = 0;
    at_start_ = true;
    return true;
}

// Empties first_ before asking the decoder and never joins the two in one call, so a short count
// is not the end of the music. With 1024 frames held and 600 asked for, the first call gives 600,
// the second the other 424, and the third reads on from the decoder.
int MusicDecoder::read_stereo(float* out, int max_frames, int* rate) {
    if (!decoder_ || max_frames <= 0) return 0;
    at_start_ = false;
    if (first_given_ < first_.size()) {
        const std::size_t frames = std::min<std::size_t>(
            static_cast<std::size_t>(max_frames), (first_.size() - first_given_) / 2);
        std::copy_n(first_.begin() + static_cast<std::ptrdiff_t>(first_given_), 2 * frames, out);
        first_given_ += 2 * frames;
        *rate = first_rate_;
        return static_cast<int>(frames);
    }
    return decoder_->read_stereo(out, max_frames, rate);
}

std::string music_file_problem(const std::string& path) {
    std::error_code failure;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::file_path(path), failure);
    // Tested before `failure`, because status() may set the error code for a missing path as well.
    if (status.type() == std::filesystem::file_type::not_found) return "does not exist";
    if (failure) return "cannot be opened (" + failure.message() + ")";
    if (std::filesystem::is_directory(status)) return "is a directory";
    if (!std::filesystem::is_regular_file(status)) {
        return "is not a regular file (a pipe or a device cannot be decoded)";
    }
    return "";
}

// Does a full open() of the whole file, first frames included, so the answer matches what a player
// of that file would be told.
std::string why_music_gives_nothing(const std::string& path, bool (*cancelled)()) {
    MusicDecoder decoder;
    decoder.open(path, 0, 0, cancelled);
    return decoder.problem();
}

}  // namespace tessora
