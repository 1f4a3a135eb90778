// Tests of MusicDecoder over every format read: the samples each format decodes to (exact for
// WAV and FLAC, within the codec's tolerance for Opus and MP3), rates and channel layouts, tags
// and pictures before the audio, the refusal of everything else, the bounded scan of an Ogg
// file's tail and an opening cut short by an interrupt. Fixtures are made by ffmpeg from samples
// the test computes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio/channel_mix.h"
#include "audio/music_decoder.h"
#include "audio/vorbis_decoder.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

using testing::ScratchDir;

constexpr double kPi = 3.14159265358979323846;

// The test tone on channel c at frame n: two partials, a different pair on each channel.
double tone(int c, std::int64_t n, int rate) {
    const double t = static_cast<double>(n) / rate;
    return 0.5 * std::sin(2 * kPi * (440.0 + 110.0 * c) * t) +
           0.25 * std::sin(2 * kPi * (1250.0 + 300.0 * c) * t);
}

// Interleaved integer samples of `bits` bits (16 or 24) of the tone; `only`: the one channel
// that carries it (-1: every channel).
std::vector<std::int32_t> tone_ints(int channels, int rate, int frames, int bits, int only = -1) {
    std::vector<std::int32_t> ints(static_cast<std::size_t>(channels) * frames);
    const double full = std::ldexp(1.0, bits - 1) - 1.0;
    for (int n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            const double v = (only < 0 || only == c) ? tone(c, n, rate) : 0.0;
            ints[static_cast<std::size_t>(n * channels + c)] =
                static_cast<std::int32_t>(std::lround(v * full));
        }
    }
    return ints;
}

// Raw little-endian bytes of the integers, `bits` / 8 bytes each.
void write_raw(const std::string& path, const std::vector<std::int32_t>& ints, int bits) {
    std::ofstream out(path, std::ios::binary);
    for (const std::int32_t v : ints) {
        for (int b = 0; b < bits / 8; ++b) out.put(static_cast<char>((v >> (8 * b)) & 0xFF));
    }
}

// Runs ffmpeg quietly on raw input; true on success.
bool ffmpeg(const std::string& input_args, const std::string& output_args, const std::string& out) {
    const std::string command = "ffmpeg -nostdin -v error -y " + input_args + " " + output_args +
                                " '" + out + "' </dev/null";
    return std::system(command.c_str()) == 0;
}

std::string raw_input(const std::string& raw, int bits, int rate, int channels) {
    return "-f s" + std::to_string(bits) + "le -ar " + std::to_string(rate) + " -ac " +
           std::to_string(channels) + " -i '" + raw + "'";
}

struct Decoded {
    std::vector<float> stereo;
    int rate = 0;
    MusicFormat format = MusicFormat::unknown;
    std::string problem;
};

Decoded decode(const std::string& path) {
    Decoded d;
    MusicDecoder decoder;
    if (!decoder.open(path)) {
        d.problem = decoder.problem();
        return d;
    }
    d.format = decoder.format();
    std::vector<float> chunk(2 * 1000);
    for (;;) {
        int rate = 0;
        const int got = decoder.read_stereo(chunk.data(), 1000, &rate);
        if (got == 0) break;
        d.rate = rate;
        d.stereo.insert(d.stereo.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    return d;
}

TEST(MusicFormats, LosslessFormatsDecodeToTheirIntegersExactly) {
    ScratchDir dir;
    const int frames = 6000;
    struct Case {
        const char* name;
        int bits;
        int rate;
        int channels;
        const char* output;  // ffmpeg's codec arguments
        MusicFormat format;
    };
    const Case cases[] = {
        {"s16.wav", 16, 44100, 2, "-c:a pcm_s16le", MusicFormat::wav},
        {"s24.wav", 24, 96000, 2, "-c:a pcm_s24le", MusicFormat::wav},
        {"mono8k.wav", 16, 8000, 1, "-c:a pcm_s16le", MusicFormat::wav},
        {"s16.flac", 16, 44100, 2, "-c:a flac", MusicFormat::flac},
        {"s24.flac", 24, 192000, 2, "-c:a flac -sample_fmt s32", MusicFormat::flac},
        {"mono8k.flac", 16, 8000, 1, "-c:a flac", MusicFormat::flac},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int32_t> ints = tone_ints(c.channels, c.rate, frames, c.bits);
        write_raw(dir.file("tone.raw"), ints, c.bits);
        ASSERT_TRUE(ffmpeg(raw_input(dir.file("tone.raw"), c.bits, c.rate, c.channels), c.output,
                           dir.file(c.name)));
        const Decoded d = decode(dir.file(c.name));
        ASSERT_EQ(d.problem, "");
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.rate, c.rate);
        ASSERT_EQ(d.stereo.size(), 2u * frames);
        const float scale = 1.0f / static_cast<float>(1 << (c.bits - 1));
        int wrong = 0;
        for (int n = 0; n < frames; ++n) {
            for (int side = 0; side < 2; ++side) {
                const int channel = c.channels == 1 ? 0 : side;
                const float want =
                    static_cast<float>(ints[static_cast<std::size_t>(n * c.channels + channel)]) *
                    scale;
                wrong += d.stereo[static_cast<std::size_t>(2 * n + side)] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MusicFormats, FloatWavDecodesToItsFloatsExactly) {
    ScratchDir dir;
    const int frames = 3000;
    std::vector<float> floats(2 * frames);
    for (int n = 0; n < frames; ++n) {
        for (int c = 0; c < 2; ++c) floats[static_cast<std::size_t>(2 * n + c)] = static_cast<float>(tone(c, n, 48000));
    }
    {
        std::ofstream out(dir.file("tone.f32"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(floats.data()),
                  static_cast<std::streamsize>(floats.size() * sizeof(float)));
    }
    ASSERT_TRUE(ffmpeg("-f f32le -ar 48000 -ac 2 -i '" + dir.file("tone.f32") + "'",
                       "-c:a pcm_f32le", dir.file("f32.wav")));
    const Decoded d = decode(dir.file("f32.wav"));
    ASSERT_EQ(d.problem, "");
    EXPECT_EQ(d.rate, 48000);
    EXPECT_TRUE(d.stereo == floats);
}

// The error of a lossy decoding against the tone, relative to the tone (RMS over the middle).
double relative_error(const Decoded& d, int frames) {
    double error = 0.0;
    double signal = 0.0;
    for (int n = frames / 10; n < frames * 9 / 10; ++n) {
        for (int c = 0; c < 2; ++c) {
            const double want = tone(c, n, d.rate);
            const double diff = d.stereo[static_cast<std::size_t>(2 * n + c)] - want;
            error += diff * diff;
            signal += want * want;
        }
    }
    return std::sqrt(error / signal);
}

TEST(MusicFormats, LossyFormatsDecodeToTheToneWithinTheirTolerance) {
    ScratchDir dir;
    struct Case {
        const char* name;
        int rate;
        const char* output;
        MusicFormat format;
        double tolerance;  // RMS error relative to the tone
    };
    const Case cases[] = {
        {"tone.opus", 48000, "-c:a libopus -b:a 160k", MusicFormat::opus, 0.05},
        {"tone.mp3", 44100, "-c:a libmp3lame -b:a 192k", MusicFormat::mp3, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.rate;  // one second
        write_raw(dir.file("tone.raw"), tone_ints(2, c.rate, frames, 16), 16);
        ASSERT_TRUE(ffmpeg(raw_input(dir.file("tone.raw"), 16, c.rate, 2), c.output, dir.file(c.name)));
        const Decoded d = decode(dir.file(c.name));
        ASSERT_EQ(d.problem, "");
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.rate, c.rate);
        // Encoder delay and padding are taken off (Opus pre-skip, the MP3's gapless header).
        ASSERT_NEAR(static_cast<double>(d.stereo.size() / 2), frames, frames / 100.0);
        EXPECT_LT(relative_error(d, frames), c.tolerance);
    }
}

// 5.1 in WAV and FLAC order (FL FR FC LFE BL BR), each channel alone: the front left reaches the
// left side only, the centre both sides equally, the LFE neither, the back right the right only.
TEST(MusicFormats, SurroundIsMixedDownInItsOwnChannelOrder) {
    ScratchDir dir;
    const int frames = 2000;
    struct Where {
        int channel;
        bool left;
        bool right;
    };
    const Where wheres[] = {{0, true, false}, {2, true, true}, {3, false, false}, {5, false, true}};
    for (const char* name : {"surround.wav", "surround.flac"}) {
        for (const Where& w : wheres) {
            SCOPED_TRACE(std::string(name) + " channel " + std::to_string(w.channel));
            write_raw(dir.file("tone.raw"), tone_ints(6, 48000, frames, 16, w.channel), 16);
            const std::string codec = std::string(name).find("flac") != std::string::npos
                                          ? "-c:a flac"
                                          : "-c:a pcm_s16le";
            ASSERT_TRUE(ffmpeg(raw_input(dir.file("tone.raw"), 16, 48000, 6) +
                                   " -channel_layout 5.1",
                               codec, dir.file(name)));
            const Decoded d = decode(dir.file(name));
            ASSERT_EQ(d.problem, "");
            ASSERT_EQ(d.stereo.size(), 2u * frames);
            double left = 0.0;
            double right = 0.0;
            for (int n = 0; n < frames; ++n) {
                left += std::fabs(d.stereo[static_cast<std::size_t>(2 * n)]);
                right += std::fabs(d.stereo[static_cast<std::size_t>(2 * n + 1)]);
            }
            EXPECT_EQ(left > 1.0, w.left);
            EXPECT_EQ(right > 1.0, w.right);
            if (w.left && w.right) {
                EXPECT_DOUBLE_EQ(left, right);
            }
        }
    }
}

// Tags and cover pictures before the audio (ID3v2 in an MP3, a FLAC picture block, Vorbis
// comments) change nothing of the samples: playback starts at the first one.
TEST(MusicFormats, TagsAndPicturesArePassedOver) {
    ScratchDir dir;
    write_raw(dir.file("tone.raw"), tone_ints(2, 44100, 20000, 16), 16);
    const std::string input = raw_input(dir.file("tone.raw"), 16, 44100, 2);
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=red:s=300x300", "-frames:v 1", dir.file("cover.png")));
    const std::string cover = " -i '" + dir.file("cover.png") +
                              "' -map 0:a -map 1:v -disposition:v attached_pic";
    for (const std::string ext : {"flac", "mp3"}) {
        SCOPED_TRACE(ext);
        const std::string codec = ext == "flac" ? "-c:a flac" : "-c:a libmp3lame -b:a 128k";
        ASSERT_TRUE(ffmpeg(input, codec + " -map_metadata -1", dir.file("plain." + ext)));
        ASSERT_TRUE(ffmpeg(input + cover,
                           codec + " -c:v copy -metadata title=Song -metadata artist=Someone",
                           dir.file("tagged." + ext)));
        struct stat plain {};
        struct stat tagged {};
        ASSERT_EQ(stat(dir.file("plain." + ext).c_str(), &plain), 0);
        ASSERT_EQ(stat(dir.file("tagged." + ext).c_str(), &tagged), 0);
        ASSERT_GT(tagged.st_size, plain.st_size + 500) << "the picture is in the file";
        const Decoded a = decode(dir.file("plain." + ext));
        const Decoded b = decode(dir.file("tagged." + ext));
        ASSERT_EQ(a.problem, "");
        ASSERT_EQ(b.problem, "");
        EXPECT_FALSE(a.stereo.empty());
        EXPECT_TRUE(a.stereo == b.stereo);
    }
}

TEST(MusicFormats, AnythingElseIsRefusedNamingWhatItIs) {
    ScratchDir dir;
    write_raw(dir.file("tone.raw"), tone_ints(2, 44100, 4410, 16), 16);
    const std::string input = raw_input(dir.file("tone.raw"), 16, 44100, 2);
    ASSERT_TRUE(ffmpeg(input, "-c:a aac", dir.file("song.m4a")));
    ASSERT_TRUE(ffmpeg(input, "-c:a aac -f adts", dir.file("song.aac")));
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=64x48:d=0.2", "-c:v ffv1", dir.file("clip.mkv")));
    ASSERT_TRUE(ffmpeg(input, "-c:a pcm_s16be -f aiff", dir.file("song.aiff")));
    {
        std::ofstream(dir.file("notes.txt")) << "A playlist, not music.\n";
        std::ofstream blob(dir.file("blob.bin"), std::ios::binary);
        for (int i = 0; i < 4000; ++i) blob.put(static_cast<char>(i % 200));  // no 0xFF sync
    }
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"song.m4a", "is AAC audio in an MP4 (M4A) file, not music this program reads"},
        {"song.aac", "is raw AAC audio (ADTS), not music this program reads"},
        {"clip.mkv", "is a Matroska or WebM file, not music this program reads"},
        {"song.aiff", "is AIFF audio, not music this program reads"},
        {"notes.txt", "is text, not music this program reads"},
        {"blob.bin", "is data of an unknown kind, not music this program reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(dir.file(c.name));
        EXPECT_EQ(d.problem, std::string(c.found) + " (" + kMusicFormatsRead + " are)");
    }
}

// An Ogg Vorbis file with a long tail of other bytes: the opening scan stops a fixed distance past
// the last page (it reads no more than the music and kOggPageSearchBytes, whatever the tail), and
// the music plays as without the tail.
TEST(MusicFormats, AnOggFileWithALongTailIsScannedOnlyAFixedDistancePastItsLastPage) {
    ScratchDir dir;
    const std::string path = dir.file("tail.ogg");
    testing::write_fixture(path, testing::melody(2, 44100, 1.0), 2, 44100);
    const Decoded whole = decode(path);
    ASSERT_EQ(whole.problem, "");
    struct stat music {};
    ASSERT_EQ(stat(path.c_str(), &music), 0);
    const auto ogg_bytes = static_cast<std::uint64_t>(music.st_size);
    const std::uint64_t tail = std::uint64_t{64} << 20;
    {
        // Bytes of no Ogg page: a long run of the same byte, then the rest left as a hole.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const std::string junk(1 << 20, 'x');
        out << junk;
    }
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(ogg_bytes + tail)), 0);

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const OggScan scan = scan_ogg(file, 0, ogg_bytes + tail, nullptr);
    std::fclose(file);
    EXPECT_EQ(scan.data_end, ogg_bytes);
    EXPECT_LE(scan.bytes_read, ogg_bytes + kOggPageSearchBytes + 2 * 65536);
    EXPECT_EQ(scan.skipped_bytes, static_cast<std::int64_t>(tail));

    MusicDecoder decoder;
    ASSERT_TRUE(decoder.open(path));
    EXPECT_EQ(decoder.note(), "is damaged (" + std::to_string(tail) +
                                  " bytes unreadable): it plays what decodes");
    const Decoded with_tail = decode(path);
    EXPECT_TRUE(with_tail.stereo == whole.stereo);
}

bool always() {
    return true;
}

// An interrupt cuts the opening short at its first step, with no word on the file, and a FIFO
// is refused unopened (opening it would wait for a writer).
TEST(MusicFormats, AnInterruptEndsTheOpeningAndAFifoIsRefusedUnopened) {
    ScratchDir dir;
    const std::string path = dir.file("music.ogg");
    testing::write_fixture(path, testing::melody(2, 44100, 0.5), 2, 44100);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const OggScan scan = scan_ogg(file, 0, 1 << 20, always);
    std::fclose(file);
    EXPECT_TRUE(scan.cancelled);
    EXPECT_EQ(scan.bytes_read, 0u);
    MusicDecoder decoder;
    EXPECT_FALSE(decoder.open(path, 0, 0, always));
    EXPECT_EQ(decoder.problem(), "");

    const std::string fifo = dir.file("fifo.ogg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(decoder.open(fifo));
    EXPECT_EQ(decoder.problem(), "is not a regular file (a pipe or a device cannot be decoded)");
}

// A file whose headers decode but that holds no audio is refused, with one diagnosis.
TEST(MusicFormats, HeadersWithoutAudioAreRefused) {
    ScratchDir dir;
    write_raw(dir.file("tone.raw"), tone_ints(2, 44100, 0, 16), 16);
    ASSERT_TRUE(ffmpeg(raw_input(dir.file("tone.raw"), 16, 44100, 2), "-c:a flac", dir.file("empty.flac")));
    const Decoded d = decode(dir.file("empty.flac"));
    EXPECT_EQ(d.problem, "holds no FLAC audio that decodes");
}

}  // namespace
}  // namespace tessora
