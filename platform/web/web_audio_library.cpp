// The page's AudioLibrary: the streamed music, its playback through Web Audio, its spectrum at the
// audio clock.
#include "platform/web/web_audio_library.h"

#include <cmath>
#include <cstdio>

#include "platform/web/web_music_stream.h"
#include "platform/web/web_page.h"

namespace tessora {

namespace {
constexpr std::uint32_t kMaxRate = 384000;  // Hz, as the native library
}

WebAudioLibrary::WebAudioLibrary() = default;

WebAudioLibrary::~WebAudioLibrary() {
    release();
}

bool WebAudioLibrary::init_output(int device, std::uint32_t rate, std::uint32_t, void*) {
    if (open_ || rate == 0 || rate > kMaxRate) return false;
    if (device != kDefaultDevice && device != -1 && device != kSilentDevice) return false;
    // The music is handed over and analysed at the rate asked for, whatever rate the browser's
    // context runs at (it may refuse 44100 Hz and take the device's, 48000 Hz say): the browser
    // converts the pieces as it plays them, and the spectrum stays the native build's (at 48 kHz
    // bin 20 would move from 431 Hz to 469 Hz, and the frames with it).
    const int device_rate =
        device == kSilentDevice ? 0 : tessora_page_audio_open(static_cast<int>(rate));
    if (device_rate <= 0 && device != kSilentDevice) {
        std::fprintf(stderr, "tessora: no Web Audio in this browser; the music plays silently\n");
    }
    rate_ = static_cast<int>(rate);
    open_ = true;
    return true;
}

std::uint32_t WebAudioLibrary::create_file_stream(const char* path, std::uint64_t offset,
                                                  std::uint64_t length, std::uint32_t) {
    if (!open_ || handle_ != 0 || path == nullptr || offset != 0 || length != 0) return 0;
    // The music may still be arriving: only one that can no longer play is refused here.
    const StreamedMusic& music = page_music();
    if (music.refused() || (music.finished() && !music.has_headers())) return 0;
    if (music.has_headers() && music.rate() != rate_) {
        std::fprintf(stderr, "tessora: %s is at %d Hz; the page plays music at %d Hz only\n", path,
                     music.rate(), rate_);
        return 0;
    }
    handle_ = next_handle_++;
    if (next_handle_ == 0) next_handle_ = 1;
    return handle_;
}

bool WebAudioLibrary::set_output_volume(float volume) {
    if (!open_) return false;
    if (!(volume >= 0.0f)) volume = 0.0f;  // NaN counts as silence
    tessora_page_audio_volume(volume < 1.0f ? volume : 1.0f);
    return true;
}

bool WebAudioLibrary::play(std::uint32_t handle, bool) {
    if (handle == 0 || handle != handle_) return false;
    // Music whose headers never came (or at another rate) plays nothing: the run goes on silently.
    const StreamedMusic& music = page_music();
    const bool playable = music.has_headers() && music.rate() == rate_ && !music.refused();
    tessora_page_audio_play(playable ? rate_ : 0);
    return true;
}

std::int32_t WebAudioLibrary::fetch_data(std::uint32_t handle, void* buffer,
                                         std::uint32_t request) {
    if (request != kDataFft2048 || buffer == nullptr || handle == 0 || handle != handle_) return -1;
    // Frames heard so far; before the start none (the window is then all silence). While the
    // music waits for the network the run's clock may stand a little past its last frame (it is
    // carried on between the audio clock's steps and never goes back): the window then ends at
    // that frame, not in music that has not come yet. After the music's end it reads silence.
    const double seconds = tessora_page_audio_position();
    StreamedMusic& music = page_music();
    std::int64_t heard = seconds > 0.0 ? static_cast<std::int64_t>(std::floor(seconds * rate_)) : 0;
    if (!music.finished() && heard > music.frames()) heard = music.frames();
    music.spectrum_ending_at(heard, static_cast<float*>(buffer));
    last_heard_ = heard;
    return static_cast<std::int32_t>(kSpectrumBins * sizeof(float));
}

bool WebAudioLibrary::stop_output() {
    if (!open_) return false;
    tessora_page_audio_close();
    return true;
}

bool WebAudioLibrary::release() {
    if (!open_) return false;
    tessora_page_audio_close();
    handle_ = 0;
    open_ = false;
    rate_ = 0;
    return true;
}

}  // namespace tessora
