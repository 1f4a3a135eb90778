// The intro's audio library: version, output, music stream, volume, play, spectrum, stop, release;
// used by the driver.
//
// The operations are listed in the order the intro calls them. The driver holds an
// `AudioLibrary&` so that its tests can substitute a fake; `make_audio_library()` builds the
// real one (the platform's output, Ogg Vorbis streams, kissfft spectrum).
//
// Threading: every operation is called from one thread (the intro's main thread). The real
// library plays on a thread of its own (SDL's audio thread, its waveOut feeder, or its own timer
// thread for the silent output) and guards everything the two threads share.
//
// Failures are results, never exceptions or crashes: a bad stream handle, a missing or broken
// file or a missing output device make the calls return 0 / false / -1 and leave buffers
// untouched.
#pragma once

#include <cstdint>
#include <memory>

#include "base/intro_sizes.h"

namespace tessora {

// The version word reported by this library: major 1 in the high half, minor 2 in the low half.
inline constexpr std::uint32_t kAudioLibraryVersion = 0x00010002u;

// Device numbers for `init_output`.
inline constexpr int kSilentDevice = 0;   // no sound: a silent output clocked at the output rate
inline constexpr int kDefaultDevice = 1;  // the system's default output (-1 means the same)

// Request words for `fetch_data`.
inline constexpr std::uint32_t kDataFft2048 = 0x80000002u;  // 1024 floats: spectrum of 2048 samples
inline constexpr int kFftSize = 2048;                       // samples per transform
// kDataFft2048 writes kSpectrumBins floats (base/intro_sizes.h).

class AudioLibrary {
  public:
    virtual ~AudioLibrary() = default;

    // The version word; the driver accepts only kAudioLibraryVersion.
    virtual std::uint32_t version_word() const = 0;

    // Starts an output. device: kDefaultDevice (or -1), kSilentDevice, or n >= 2 for the (n-1)-th
    // listed output device; rate: output sample rate in Hz (the intro passes 44100); flags: none
    // defined, pass 0; window: the caller's window as an opaque pointer, may be null (unused).
    // When the device cannot be opened the library falls back to a silent output clocked at the
    // same rate, says so once on stderr, and still returns true. False: already started, a bad
    // device number or rate, or the audio subsystem cannot start at all.
    virtual bool init_output(int device, std::uint32_t rate, std::uint32_t flags, void* window) = 0;

    // Opens a music file (path relative to the working directory; any format MusicDecoder reads:
    // FLAC, MP3, Ogg Opus, Ogg Vorbis, WAV) as a stream. offset and length are byte positions of
    // the stream inside the file (length 0: to the end of the file); flags: none defined, pass 0.
    // Returns a non-zero handle, or 0 when the output is not started, the file gives no music
    // (why_music_gives_nothing says why), or an interrupt (interrupt_flag.h) cut the opening
    // short. A file cut short or damaged opens and plays what decodes; the library says so once
    // on stderr. The path is copied; the caller keeps it.
    virtual std::uint32_t create_file_stream(const char* path, std::uint64_t offset,
                                             std::uint64_t length, std::uint32_t flags) = 0;

    // Output volume, 0.0 (silent) to 1.0 (full), clamped. At 0 the streams keep playing and their
    // spectrum keeps following the music; only what reaches the device is silent.
    virtual bool set_output_volume(float volume) = 0;

    // Starts (or resumes) a stream and the output. restart: begin again from the start of the
    // music; false continues from where the stream stands. False for a bad handle.
    virtual bool play(std::uint32_t handle, bool restart) = 0;

    // Fetches data of a playing stream into the caller's buffer. request kDataFft2048: writes
    // kSpectrumBins floats, the spectrum of the last kFftSize samples heard (see
    // spectrum_analyser.h for the scaling), all zeros until playback has produced data. Returns the
    // number of bytes written (4096), or -1 for a bad handle or an unknown request; the buffer is
    // left untouched then. Allocates nothing.
    virtual std::int32_t fetch_data(std::uint32_t handle, void* buffer, std::uint32_t request) = 0;

    // Stops the output; streams keep their positions and `play` resumes them.
    virtual bool stop_output() = 0;

    // Stops everything, closes the device and frees every stream; handles become invalid.
    // `init_output` may be called again afterwards.
    virtual bool release() = 0;
};

// The real library: the platform's output (SDL2; waveOut on Windows) with the silent fallback.
std::unique_ptr<AudioLibrary> make_audio_library();

}  // namespace tessora
