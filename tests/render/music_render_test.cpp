// Tests of tessora-render with music: the spectrum of each pass, the default tess.ogg, and music
// files it cannot use.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "audio/music_decoder.h"
#include "audio_fixtures.h"
#include "render_test_support.h"
#include "render/music_file.h"
#include "render/render_intro.h"
#include "render/spectrum_source.h"

namespace tessora {
namespace {

using namespace render_test;

// The --spectrum file equivalent to a music file at `fps`: pass n holds the analysis the intro
// fetches after n * 1000 / fps ms of playback at 44100 Hz. Also tells whether any bin is loud.
std::string spectrum_file_of(const fs::path& music_path, std::int32_t fps, std::int32_t passes,
                             bool* audible = nullptr) {
    DecodedMusic music;
    music.load(music_path.c_str(), 44100);
    std::string bytes;
    float spectrum[kSpectrumBins] = {};
    bool loud = false;
    for (std::int32_t n = 0; n < passes; ++n) {
        std::fill(std::begin(spectrum), std::end(spectrum), 0.0f);
        if (music.loaded()) {
            music.spectrum_at(elapsed_of_pass(n, fps), spectrum);
        }
        loud = loud || *std::max_element(std::begin(spectrum), std::end(spectrum)) > 0.01f;
        bytes += spectrum_bytes(spectrum);
    }
    if (audible != nullptr) {
        *audible = loud;
    }
    return bytes;
}

// An Ogg file whose stream is Opus: its identification and comment headers, nothing else.
std::string opus_in_ogg() {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    unsigned char head[19] = {'O',  'p', 'u',  's',  'H', 'e', 'a', 'd', 1, 2,
                              0x38, 1,   0x44, 0xAC, 0,   0,   0,   0,   0};
    unsigned char tags[16] = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0};
    ogg_packet packet{};
    packet.packet = head;
    packet.bytes = sizeof head;
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    std::string bytes;
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        bytes.append(reinterpret_cast<const char*>(page.header),
                     static_cast<std::size_t>(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body),
                     static_cast<std::size_t>(page.body_len));
    }
    packet = ogg_packet{};
    packet.packet = tags;
    packet.bytes = sizeof tags;
    packet.packetno = 1;
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_flush(&stream, &page) != 0) {
        bytes.append(reinterpret_cast<const char*>(page.header),
                     static_cast<std::size_t>(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body),
                     static_cast<std::size_t>(page.body_len));
    }
    ogg_stream_clear(&stream);
    return bytes;
}

class MusicRender : public RenderCli {
  protected:
    // A two-second piece of music (changing notes) at `rate` Hz with `channels` channels.
    fs::path make_melody(const std::string& name, int channels = 2, int rate = 44100) {
        const fs::path path = dir / name;
        testing::write_fixture(path.string(), testing::melody(channels, rate, 2.0), channels, rate);
        return path;
    }

    // The frames of a silent run with these arguments.
    std::string silent_frames(const std::string& args) {
        const Outcome o = run(args + " --silent --raw silent.raw");
        EXPECT_EQ(o.exit_code, 0) << o.err;
        std::string frames = read_file(dir / "silent.raw");
        fs::remove(dir / "silent.raw");
        return frames;
    }
};

TEST_F(MusicRender, EachPassSeesTheAnalysisAtItsElapsedTime) {
    // Stereo at the output rate, and mono at 48 kHz (converted to 44.1 kHz like the live intro's).
    struct Case {
        std::string file;
        int channels;
        int rate;
        std::int32_t fps;
        std::int32_t passes;  // beyond the end of the music: zeros there
    };
    const Case cases[] = {{"stereo.ogg", 2, 44100, 10, 24}, {"mono48.ogg", 1, 48000, 7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        make_melody(c.file, c.channels, c.rate);
        bool audible = false;
        write_file(dir / "expected.bin", spectrum_file_of(dir / c.file, c.fps, c.passes, &audible));
        ASSERT_TRUE(audible);
        const std::string frame_args =
            "--fps " + std::to_string(c.fps) + " --frames " + std::to_string(c.passes);
        const Outcome music = run(frame_args + " --music " + c.file + " --raw music.raw");
        ASSERT_EQ(music.exit_code, 0) << music.err;
        EXPECT_EQ(music.err, "");
        const Outcome reference = run(frame_args + " --spectrum expected.bin --raw reference.raw");
        ASSERT_EQ(reference.exit_code, 0) << reference.err;
        const std::string frames = read_file(dir / "music.raw");
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.passes) * kFrameBytes);
        EXPECT_TRUE(frames == read_file(dir / "reference.raw"));
        EXPECT_FALSE(frames == silent_frames(frame_args));  // the music does drive the picture
    }
}

TEST_F(MusicRender, TheSpectrumOfPassNIsTheLiveAnalysisAtNTimes1000OverFps) {
    // The renderer's loading (load_music) and source against the intro's offline analysis at the
    // output rate; a 48 kHz file shows that the music is converted as the live intro converts it.
    const fs::path path = make_melody("mono48.ogg", 1, 48000);
    DecodedMusic rendered;
    ASSERT_EQ(load_music(path.string(), rendered), "");
    MusicSpectrum source(rendered);
    DecodedMusic live;
    ASSERT_TRUE(live.load(path.c_str(), 44100));
    for (std::int32_t fps : {60, 7}) {
        for (std::int64_t n : {0, 1, 2, 3, 29, 60, 61, 119, 120, 121, 200}) {
            float got[kSpectrumBins] = {};
            float want[kSpectrumBins] = {};
            std::string error;
            ASSERT_TRUE(source.fetch(n, elapsed_of_pass(n, fps), got, error));
            live.spectrum_at(n * 1000 / fps, want);
            EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << "fps " << fps << " pass " << n;
        }
    }
}

TEST_F(MusicRender, SilentMusicRendersExactlyAsSilence) {
    testing::write_fixture((dir / "quiet.ogg").string(), std::vector<float>(2 * 44100, 0.0f), 2,
                           44100);
    const Outcome o = run("--fps 10 --frames 12 --music quiet.ogg --raw music.raw");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(read_file(dir / "music.raw") == silent_frames("--fps 10 --frames 12"));
}

TEST_F(MusicRender, TessOggInTheWorkingDirectoryIsTheDefault) {
    make_melody("tess.ogg");
    const Outcome found = run("--fps 10 --frames 8 --raw default.raw");
    ASSERT_EQ(found.exit_code, 0) << found.err;
    EXPECT_EQ(found.err, "");
    const Outcome named = run("--fps 10 --frames 8 --music tess.ogg --raw named.raw");
    ASSERT_EQ(named.exit_code, 0) << named.err;
    EXPECT_TRUE(read_file(dir / "default.raw") == read_file(dir / "named.raw"));

    fs::remove(dir / "tess.ogg");
    const Outcome missing = run("--fps 10 --frames 8 --raw default.raw");
    ASSERT_EQ(missing.exit_code, 0) << missing.err;
    EXPECT_NE(
        one_line(missing.err).find("tess.ogg was not found (looked in the working directory, "),
        std::string::npos)
        << missing.err;
    EXPECT_TRUE(read_file(dir / "default.raw") == silent_frames("--fps 10 --frames 8"));
}

// Music the user named that gives nothing is refused before the first pass (exit 1, nothing
// written); a file that gives part of its music is used with one line of warning.
TEST_F(MusicRender, NamedMusicThatGivesNothingIsRefusedAndAPartOfItIsUsed) {
    const fs::path whole = make_melody("whole.ogg");
    const std::string bytes = read_file(whole);
    ASSERT_GT(bytes.size(), 4000u);
    fs::remove(whole);
    std::string damaged = bytes;
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 300; ++i) {
        damaged[i] = '\x55';
    }
    struct Case {
        std::string name;
        std::string bytes;  // "" with make_directory or missing
        bool make_directory;
        bool missing;
        std::string says;
        bool silent;  // renders exactly as --silent
    };
    const Case cases[] = {
        {"missing.ogg", "", false, true, "music file 'missing.ogg' does not exist", true},
        {"empty.ogg", "", false, false, "music file 'empty.ogg' is empty", true},
        {"folder.ogg", "", true, false, "music file 'folder.ogg' is a directory", true},
        {"text.ogg", "this is not music at all\n", false, false,
         "is text, not music this program reads (FLAC, MP3, Ogg Opus, Ogg Vorbis and WAV are)",
         true},
        {"opus.ogg", opus_in_ogg(), false, false, "holds no Ogg Opus audio that decodes", true},
        {"headers.ogg", bytes.substr(0, 100), false, false,
         "holds no Ogg Vorbis audio that decodes", true},
        {"cut.ogg", bytes.substr(0, bytes.size() * 6 / 10), false, false,
         "is cut short (damaged or incomplete): it plays up to the cut; rendering the ", false},
        {"damaged.ogg", damaged, false, false, "is damaged (", false},
    };
    const std::string frame_args = "--fps 4 --frames 9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.make_directory) {
            fs::create_directory(dir / c.name);
        } else if (!c.missing) {
            write_file(dir / c.name, c.bytes);
        }
        const Outcome o = run(frame_args + " --music " + c.name + " --raw out.raw --png shots");
        EXPECT_NE(one_line(o.err).find(c.says), std::string::npos) << o.err;
        if (c.silent) {
            EXPECT_EQ(o.exit_code, 1);
            // The intro's note on the same file says the same of it.
            EXPECT_NE(o.err.find("music file '" + c.name + "' " +
                                 why_music_gives_nothing((dir / c.name).string())),
                      std::string::npos)
                << o.err;
            EXPECT_EQ(o.err.find("rendering without music"), std::string::npos) << o.err;
            EXPECT_FALSE(fs::exists(dir / "out.raw"));
            EXPECT_FALSE(fs::exists(dir / "shots"));
        } else {
            ASSERT_EQ(o.exit_code, 0) << o.err;
            const std::string frames = read_file(dir / "out.raw");
            ASSERT_EQ(frames.size(), 9 * kFrameBytes);
            // What decodes is used, exactly as the intro would play it, and silence after.
            bool audible = false;
            write_file(dir / "expected.bin", spectrum_file_of(dir / c.name, 4, 9, &audible));
            EXPECT_TRUE(audible);
            ASSERT_EQ(run(frame_args + " --spectrum expected.bin --raw expected.raw").exit_code, 0);
            EXPECT_TRUE(frames == read_file(dir / "expected.raw"));
        }
        fs::remove(dir / "out.raw");
        fs::remove_all(dir / "shots");
    }
    // Cut after the run's end: the run loses nothing, and the line says no silence follows.
    const Outcome short_run = run("--fps 10 --frames 3 --music cut.ogg --raw out.raw");
    ASSERT_EQ(short_run.exit_code, 0) << short_run.err;
    EXPECT_EQ(one_line(short_run.err),
              "tessora-render: music file 'cut.ogg' is cut short (damaged or incomplete): it "
              "plays up to the cut");
    // The truncated file really ends early, and the warning says where.
    DecodedMusic cut;
    ASSERT_TRUE(cut.load((dir / "cut.ogg").c_str(), 44100));
    EXPECT_GT(cut.seconds(), 0.5);
    EXPECT_LT(cut.seconds(), 1.6);
}

// The same samples as WAV and as FLAC give the same frames, and the music is heard in them.
TEST_F(MusicRender, WavAndFlacOfTheSameSamplesGiveTheSameFrames) {
    const fs::path ogg = make_melody("melody.ogg");
    const std::string to = "ffmpeg -nostdin -v error -y -i '" + ogg.string() + "' ";
    ASSERT_EQ(std::system((to + "-c:a pcm_s16le '" + (dir / "m.wav").string() + "'").c_str()), 0);
    ASSERT_EQ(std::system((to + "-c:a flac '" + (dir / "m.flac").string() + "'").c_str()), 0);
    const std::string args = "--fps 10 --frames 15";
    ASSERT_EQ(run(args + " --music m.wav --raw wav.raw").exit_code, 0);
    const Outcome flac = run(args + " --music m.flac --raw flac.raw");
    ASSERT_EQ(flac.exit_code, 0) << flac.err;
    EXPECT_EQ(flac.err, "");
    const std::string frames = read_file(dir / "flac.raw");
    ASSERT_EQ(frames.size(), 15 * kFrameBytes);
    EXPECT_TRUE(frames == read_file(dir / "wav.raw"));
    EXPECT_FALSE(frames == silent_frames(args));
}

// AAC (in MP4) is none of the formats read: refused before the first pass, exit 1, one line
// naming what the file is, nothing written.
TEST_F(MusicRender, AnAacFileIsRefusedBeforeTheFirstPass) {
    const fs::path ogg = make_melody("melody.ogg");
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + ogg.string() + "' -c:a aac '" +
                           (dir / "song.m4a").string() + "'")
                              .c_str()),
              0);
    const Outcome o = run("--fps 10 --frames 5 --music song.m4a --raw out.raw");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.err,
              "tessora-render: music file 'song.m4a' is AAC audio in an MP4 (M4A) file, not music "
              "this program reads (FLAC, MP3, Ogg Opus, Ogg Vorbis and WAV are)\n");
    EXPECT_FALSE(fs::exists(dir / "out.raw"));
}

// The archive (.mkv) of a FLAC at the run's rate keeps its sound exactly: the samples ffmpeg
// decodes from the video's FLAC track are the source's, as far as the run goes.
TEST_F(MusicRender, AnMkvOfAFlacKeepsItsSamples) {
    const fs::path ogg = make_melody("melody.ogg");
    const std::string quiet = "ffmpeg -nostdin -v error -y ";
    const fs::path flac = dir / "m.flac";
    ASSERT_EQ(std::system(
                  (quiet + "-i '" + ogg.string() + "' -c:a flac '" + flac.string() + "'").c_str()),
              0);
    const Outcome o = run("--fps 20 --frames 20 --music m.flac --video v.mkv");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const auto samples_of = [&](const fs::path& from, const char* to) {
        EXPECT_EQ(std::system((quiet + "-i '" + from.string() + "' -map 0:a -f s32le -ac 2 '" +
                               (dir / to).string() + "'")
                                  .c_str()),
                  0);
        return read_file(dir / to);
    };
    const std::string source = samples_of(flac, "source.s32");
    const std::string video = samples_of(dir / "v.mkv", "video.s32");
    ASSERT_EQ(video.size(), 44100u * 8);  // one second, two 32-bit samples a frame
    ASSERT_GE(source.size(), video.size());
    EXPECT_TRUE(source.compare(0, video.size(), video) == 0);
}

}  // namespace
}  // namespace tessora
