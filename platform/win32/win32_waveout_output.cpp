// Output through a Windows waveOut device; see win32_waveout_output.h.
#include "platform/win32/win32_waveout_output.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>

namespace tessora {

// Plays a source's stereo float frames on a waveOut device, using a fixed ring of buffers and one
// refill thread. open sets up the event, the device and the prepared headers, and the first resume
// starts run on the thread. From then on run finds buffers that are free, renders and converts
// into them and queues them, then sleeps until the event reports a returned buffer. close undoes
// this in strict order: thread first, then the queue, the headers and the device. The position
// fields are shared between callers under a mutex, while rendered_ and closing_ are atomics.
struct WaveOutAudioOutput::Device {
    HWAVEOUT handle = nullptr;
    HANDLE done = nullptr;  // signalled by the device when a buffer comes back
    WAVEHDR headers[kBuffers]{};
    std::vector<std::int16_t> memory;  // kBuffers x kBufferFrames stereo frames
    bool prepared[kBuffers]{};
    bool queued[kBuffers]{};  // written at least once (then WHDR_DONE tells when it is back)
};

namespace {
std::string mm_error(MMRESULT code) {
    char text[MAXERRORLENGTH] = {};
    if (waveOutGetErrorTextA(code, text, sizeof text) != MMSYSERR_NOERROR) return "waveOut error";
    return text;
}
}  // namespace

// Scaling by 32767 on both sides keeps the range symmetric: 1.0 gives 32767, -1.0 gives -32767,
// and -32768 is never produced. A tie such as 0.5 * 32767 = 16383.5 becomes 16384.
std::int16_t WaveOutAudioOutput::to_pcm16(float sample) {
    const float clamped = std::clamp(sample, -1.0f, 1.0f);  // NaN stays NaN: made silent below
    if (!(clamped == clamped)) return 0;
    return static_cast<std::int16_t>(std::nearbyint(clamped * 32767.0f));
}

// The source is held by reference and rendered from on the thread, so it must outlive this object
// or at least its close().
WaveOutAudioOutput::WaveOutAudioOutput(int rate, AudioSource& source)
    : rate_(rate),
      source_(source),
      device_(std::make_unique<Device>()),
      scratch_(2 * static_cast<std::size_t>(kBufferFrames), 0.0f) {}

std::unique_ptr<WaveOutAudioOutput> WaveOutAudioOutput::open(int index, int rate,
                                                             AudioSource& source,
                                                             std::string* error) {
    std::unique_ptr<WaveOutAudioOutput> out(new WaveOutAudioOutput(rate, source));
    Device& d = *out->device_;
    // Auto-reset, initially unsignalled: each wait consumes the signal, and several buffers coming
    // back before a wait may leave just one.
    d.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (d.done == nullptr) {
        if (error != nullptr) *error = "no event for the device";
        return nullptr;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    // Bytes per stereo frame: 2 channels of 2 bytes.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const UINT id = index < 0 ? WAVE_MAPPER : static_cast<UINT>(index);
    const MMRESULT opened =
        waveOutOpen(&d.handle, id, &format, reinterpret_cast<DWORD_PTR>(d.done), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        // A null handle tells close() that there is no device to reset or close.
        d.handle = nullptr;
        if (error != nullptr) *error = mm_error(opened);
        return nullptr;  // the destructor closes the event
    }
    // 8 * 2048 * 2 = 32768 samples. The headers point into this vector, so it must not be resized
    // while the device is open.
    d.memory.assign(static_cast<std::size_t>(kBuffers) * kBufferFrames * 2, 0);
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& h = d.headers[i];
        h.lpData = reinterpret_cast<LPSTR>(d.memory.data() +
                                           static_cast<std::size_t>(i) * kBufferFrames * 2);
        // In bytes, not samples: 2048 frames * 4 = 8192.
        h.dwBufferLength = kBufferFrames * 4;
        const MMRESULT prepared = waveOutPrepareHeader(d.handle, &h, sizeof h);
        if (prepared != MMSYSERR_NOERROR) {
            if (error != nullptr) *error = mm_error(prepared);
            return nullptr;  // the destructor unprepares and closes
        }
        // Set only after success, so that close() after a failure halfway unprepares just the
        // headers that were prepared.
        d.prepared[i] = true;
    }
    return out;
}

// The event is closed last, because both the thread and the open device use it.
WaveOutAudioOutput::~WaveOutAudioOutput() {
    close();
    if (device_->done != nullptr) CloseHandle(device_->done);
}

// The first call starts the thread, later ones lift a pause. Since closing_ is never cleared, a
// closed output cannot be resumed.
void WaveOutAudioOutput::resume() {
    Device& d = *device_;
    if (d.handle == nullptr || closing_) return;
    if (!started_) {
        started_ = true;
        thread_ = std::thread([this] { run(); });
        return;
    }
    waveOutRestart(d.handle);
}

// A paused device returns no buffers, so the thread sleeps in its wait once all of them are
// queued.
void WaveOutAudioOutput::pause() {
    if (device_->handle != nullptr && started_) waveOutPause(device_->handle);
}

// Can be called again, as the destructor does: the thread is then no longer joinable and the
// handle is null.
void WaveOutAudioOutput::close() {
    Device& d = *device_;
    closing_ = true;
    // Wakes the thread from its endless wait. closing_ must be set first, or it could wake, see
    // nothing changed and sleep again.
    if (d.done != nullptr) SetEvent(d.done);
    if (thread_.joinable()) thread_.join();
    if (d.handle == nullptr) return;
    // Must follow the join, so that nothing new is queued, and precede unpreparing, which fails
    // for a buffer still queued.
    waveOutReset(d.handle);  // every queued buffer comes back
    for (int i = 0; i < kBuffers; ++i) {
        if (d.prepared[i]) waveOutUnprepareHeader(d.handle, &d.headers[i], sizeof(WAVEHDR));
        d.prepared[i] = false;
    }
    waveOutClose(d.handle);
    d.handle = nullptr;
}

std::int64_t WaveOutAudioOutput::queued_frames() const {
    const Device& d = *device_;
    std::lock_guard<std::mutex> lock(position_mutex_);
    if (d.handle != nullptr) {
        MMTIME time{};
        time.wType = TIME_SAMPLES;
        if (waveOutGetPosition(d.handle, &time, sizeof time) == MMSYSERR_NOERROR &&
            time.wType == TIME_SAMPLES) {
            // Unsigned 32-bit subtraction survives the counter's wrap: from 4294967290 to 10 is 16
            // frames. Calls must come less than 2^32 samples apart (about 27 hours at 44.1 kHz),
            // or a whole turn is lost.
            played_ += static_cast<std::uint32_t>(time.u.sample - last_position_);
            last_position_ = time.u.sample;
        }
    }
    return std::max<std::int64_t>(0, rendered_ - played_);
}

void WaveOutAudioOutput::run() {
    Device& d = *device_;
    // Refilling must not wait behind the frame loop, which takes all the time it can get.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    while (!closing_) {
        for (int i = 0; i < kBuffers && !closing_; ++i) {
            WAVEHDR& h = d.headers[i];
            // A buffer never written has no WHDR_DONE either, so queued tells it from one still
            // playing. The first pass therefore fills all the buffers at once.
            if (d.queued[i] && (h.dwFlags & WHDR_DONE) == 0) continue;  // still playing
            // Rendering and queueing happen together for each buffer, so the sound stays in order
            // even if the scan takes buffer 0 before buffer 7.
            source_.render(scratch_.data(), kBufferFrames);
            auto* pcm = reinterpret_cast<std::int16_t*>(h.lpData);
            for (std::size_t s = 0; s < scratch_.size(); ++s) pcm[s] = to_pcm16(scratch_[s]);
            // Clears only this bit: the prepared bit, which waveOutWrite requires, stays.
            h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            d.queued[i] = true;
            waveOutWrite(d.handle, &h, sizeof h);
        }
        // A buffer that comes back during the scan leaves the event signalled, so this returns at
        // once and the scan runs again.
        WaitForSingleObject(d.done, INFINITE);
    }
}

}  // namespace tessora
