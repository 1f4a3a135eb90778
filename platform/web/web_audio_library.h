// The page's AudioLibrary: the music decoded by our own libvorbis as it arrives
// (web_music_stream.h) and played through Web Audio; the page's entry point creates one.
//
// The page's script fetches tess.ogg as a stream and the module decodes each piece as it comes
// (page_music()), at the file's own rate: the page links no rate converter, so music at another
// rate than init_output asks for (44100 Hz) is refused and the run goes on silently. The page's
// script hands the decoded samples to Web Audio in pieces as they are decoded, at that rate; a
// context that runs at another rate (a browser may refuse 44100 Hz and take the device's)
// converts them as it plays; the spectrum stays at 44100 Hz, as natively. A spectrum fetch reads
// the audio clock (web_page.h: the music frame heard now) and analyses the 2048 mono samples that
// end there, as the native library analyses what its device has played; samples not yet decoded
// read as silence. Without Web Audio the page's clock stands in for it and the music goes on
// silently, as the native library's silent output does.
//
// Limitations: one stream at a time, the page's one music whatever `path` names; offset and
// length must be 0 (the whole file); `restart` and resuming after stop_output start the music
// from its beginning.
#pragma once

#include <cstdint>

#include "audio/audio_library.h"

namespace tessora {

class WebAudioLibrary final : public AudioLibrary {
  public:
    WebAudioLibrary();
    ~WebAudioLibrary() override;
    WebAudioLibrary(const WebAudioLibrary&) = delete;
    WebAudioLibrary& operator=(const WebAudioLibrary&) = delete;

    std::uint32_t version_word() const override { return kAudioLibraryVersion; }
    bool init_output(int device, std::uint32_t rate, std::uint32_t flags, void* window) override;
    std::uint32_t create_file_stream(const char* path, std::uint64_t offset, std::uint64_t length,
                                     std::uint32_t flags) override;
    bool set_output_volume(float volume) override;
    bool play(std::uint32_t handle, bool restart) override;
    std::int32_t fetch_data(std::uint32_t handle, void* buffer, std::uint32_t request) override;
    bool stop_output() override;
    bool release() override;

    // The music frame the last spectrum's window ended at (the frame heard then), 0 before any.
    std::int64_t last_heard_frame() const { return last_heard_; }

  private:
    bool open_ = false;
    int rate_ = 0;  // Hz of the music and its spectrum: the rate asked for, not the context's
    std::uint32_t handle_ = 0;       // the stream's handle; 0: none
    std::uint32_t next_handle_ = 1;  // handles are never reused within one object
    std::int64_t last_heard_ = 0;
};

}  // namespace tessora
