// Screens the Vorbis setup headers of an Ogg file for what crashes the system's libvorbis; used by
// VorbisDecoder::open.
//
// libvorbis 1.3.7 divides by a codebook's dimension while decoding a residue, and a crafted or
// damaged setup header can leave that dimension 0: directly (a zero-dimension codebook), or through
// a codebook whose code lengths make no complete prefix code, which libvorbis refuses when it first
// sets up the decoder but leaves zeroed behind, to be used by the next set-up (after a seek or a
// rewind). The result is SIGFPE in res2_inverse / _01inverse: the whole process dies, on the audio
// thread for live playback. No encoder writes such codebooks: a file holding one is refused before
// any audio packet reaches the decoder.
//
// The screen reads the file's Ogg pages with libogg, assembles the first three packets of every
// logical stream that begins with a Vorbis identification header, and walks the codebooks of the
// third (the setup header) as the Vorbis I format lays them out. It refuses a setup header that
// holds such a codebook, or whose codebook section cannot be read whole. Streams of other
// codecs are ignored (libvorbisfile does not play them either).
//
// Limitations: only the codebooks are walked (floors, residues, mappings and modes are left to
// libvorbis, which checks them); only the fault above is screened for.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tessora {

// Reads bytes [begin, end) of `file` (seeking it freely) and screens the setup headers of the
// Vorbis streams found there. whole_file: false stops after the first Vorbis stream's setup header
// (enough for a file of one link); true screens every link of a chained file. True when nothing
// found is unsafe (a file without Vorbis streams passes: it does not open anyway).
bool vorbis_setup_headers_safe(std::FILE* file, std::uint64_t begin, std::uint64_t end,
                               bool whole_file);

// Screens one setup header packet (type 5, "vorbis", then the codebooks). True when every codebook
// reads whole, has at least one dimension and a complete prefix code (or a single used entry).
bool vorbis_setup_packet_safe(const unsigned char* packet, long bytes);

}  // namespace tessora
