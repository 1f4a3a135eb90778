// The real AudioLibrary: stream table, mixing, volume and the live spectrum.
#include "audio/sound_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/silent_audio_output.h"
#include "port/system_output.h"
#include "port/interrupt_flag.h"

namespace tessora {

namespace {
// Mixes file streams into one output and measures the spectrum of what is being heard.
// init_output() has to succeed first, because it fixes the rate that streams are created with;
// create_file_stream() then hands out a handle, and play() marks that stream playing and resumes
// the output. From there the output calls render() for mixed frames, while fetch_data() reads a
// stream's history at the position the listener has reached. release() undoes it all, after which
// init_output() may be called again.
constexpr std::uint32_t kMaxRate = 384000;  // Hz; above this no device or file is plausible
}  // namespace

std::unique_ptr<AudioOutput> default_output_opener(int device, int rate, AudioSource& source) {
    if (device == kSilentDevice) return std::make_unique<SilentAudioOutput>(rate, source);
    if (device != kDefaultDevice && device != -1 && device < 2) return nullptr;
    // Listed devices are numbered from 2, so device 2 opens index 0 and device 5 index 3; -1 asks
    // for the system default.
    const int index = device >= 2 ? device - 2 : -1;
    std::string error;
    if (auto output = open_system_output(index, rate, source, &error)) return output;
    std::fprintf(stderr, "tessora: no sound output (%s); the music plays silently\n",
                 error.c_str());
    return std::make_unique<SilentAudioOutput>(rate, source);
}

std::unique_ptr<AudioLibrary> make_audio_library() {
    return std::make_unique<SoundSystem>(&default_output_opener);
}

SoundSystem::SoundSystem(OutputOpener opener) : opener_(std::move(opener)) {}

SoundSystem::~SoundSystem() {
    release();
}

bool SoundSystem::init_output(int device, std::uint32_t rate, std::uint32_t, void*) {
    if (output_ || rate == 0 || rate > kMaxRate || !opener_) return false;
    auto out = opener_(device, static_cast<int>(rate), *this);
    if (!out) return false;
    // The output's own rate is kept, not the requested one, since the two may differ and new
    // streams are built for rate_.
    rate_ = out->rate();
    output_ = std::move(out);
    std::lock_guard<std::mutex> lock(mutex_);
    render_output_ = output_.get();
    return true;
}

SoundSystem::Slot* SoundSystem::find_locked(std::uint32_t handle) {
    if (handle == 0) return nullptr;
    for (Slot& slot : slots_) {
        if (slot.handle == handle) return &slot;
    }
    return nullptr;
}

std::uint32_t SoundSystem::create_file_stream(const char* path, std::uint64_t offset,
                                              std::uint64_t length, std::uint32_t) {
    if (!output_) return 0;
    // Opening and reading the headers happens outside the lock: playback goes on meanwhile.
    auto stream = std::make_unique<MusicStream>(rate_);
    // An interrupt (Ctrl-C) cuts a long opening short: the caller looks at the flag.
    if (!stream->open(path, offset, length, [] { return interrupt_requested(); })) return 0;
    if (const std::string note = stream->note(); !note.empty()) {
        std::fprintf(stderr, "tessora: music file '%s' %s\n", path, note.c_str());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& slot : slots_) {
        if (slot.handle != 0) continue;
        slot.handle = next_handle_++;
        // After 4294967295 the counter wraps to 0, which marks a free slot, so it is moved on to
        // 1.
        if (next_handle_ == 0) next_handle_ = 1;
        slot.stream = std::move(stream);
        return slot.handle;
    }
    return 0;  // every slot taken
}

bool SoundSystem::set_output_volume(float volume) {
    if (!output_) return false;
    if (!(volume >= 0.0f)) volume = 0.0f;  // NaN counts as silence
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = std::min(volume, 1.0f);
    return true;
}

bool SoundSystem::play(std::uint32_t handle, bool restart) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* slot = find_locked(handle);
        if (slot == nullptr) return false;
        if (restart) slot->stream->restart();
        slot->stream->set_playing(true);
    }
    output_->resume();
    return true;
}

std::int32_t SoundSystem::fetch_data(std::uint32_t handle, void* buffer, std::uint32_t request) {
    if (request != kDataFft2048 || buffer == nullptr) return -1;
    // Taken before mutex_ and held to the end, because window_ and analyser_ are still in use
    // after mutex_ is released. The transform thus runs without holding up render().
    std::lock_guard<std::mutex> fetch_lock(fetch_mutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot* slot = find_locked(handle);
        if (slot == nullptr) return -1;
        // What is heard now: everything rendered, less what the device still holds.
        const MonoHistory& history = slot->stream->history();
        // With 48000 frames produced and 1024 still queued, the window is taken at frame 46976.
        const std::int64_t heard = history.produced() - render_output_->queued_frames();
        history.copy_window(heard, window_.data(), kFftSize);
    }
    float spectrum[kSpectrumBins];
    analyser_.analyse(window_.data(), spectrum);
    std::memcpy(buffer, spectrum, sizeof spectrum);
    return static_cast<std::int32_t>(sizeof spectrum);
}

// Pauses the device alone: the streams keep their playing flags, so a later play() of one handle
// also brings back the others still marked playing.
bool SoundSystem::stop_output() {
    if (!output_) return false;
    output_->pause();
    return true;
}

bool SoundSystem::release() {
    if (!output_) return false;
    // Comes before mutex_ is taken: closing may wait for a render() in progress, which needs that
    // mutex to finish.
    output_->close();  // no render() after this
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Slot& slot : slots_) {
            // next_handle_ is not reset, so a handle kept from before release() does not match a
            // stream opened later.
            slot.handle = 0;
            slot.stream.reset();
        }
        volume_ = 1.0f;
        render_output_ = nullptr;
    }
    output_.reset();
    rate_ = 0;
    return true;
}

void SoundSystem::render(float* out, int frames) {
    // The streams add into the buffer, so it must start at zero; with nothing playing, this is the
    // silence delivered.
    std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Slot& slot : slots_) {
        if (slot.handle != 0 && slot.stream->playing()) slot.stream->render_add(out, frames);
    }
    if (volume_ != 1.0f) {
        for (std::ptrdiff_t i = 0; i < 2 * static_cast<std::ptrdiff_t>(frames); ++i)
            out[i] *= volume_;
    }
    // Reported under the same lock as the mixing. If a fetch could slip in between after 240 new
    // frames, the queue would read 240 too short and the window would lie 240 frames ahead of the
    // sound.
    if (render_output_ != nullptr) render_output_->on_rendered(frames);
}

}  // namespace tessora
