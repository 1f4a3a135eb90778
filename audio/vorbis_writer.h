// Ogg Vorbis encoder (libvorbisenc) for float samples; used by the track generator and by tests to
// make fixtures.
#pragma once

#include <cstdint>
#include <string>

namespace tessora {

struct VorbisWriteOptions {
    int channels = 2;          // 1..255, samples interleaved in this order
    int rate = 44100;          // Hz
    float quality = 0.5f;      // libvorbisenc VBR quality, -0.1 (smallest) to 1.0 (best)
    std::uint32_t serial = 1;  // Ogg stream serial number; fixed so that output is reproducible
};

// Encodes `frames` interleaved frames (full scale +-1.0) into an Ogg Vorbis file at path.
// Returns false (and sets *error when given) if the encoder rejects the settings or the file
// cannot be written; a partly written file is removed. Deterministic: the same input and options
// give the same bytes.
bool write_ogg_vorbis(const std::string& path, const float* samples, std::int64_t frames,
                      const VorbisWriteOptions& options, std::string* error = nullptr);

}  // namespace tessora
