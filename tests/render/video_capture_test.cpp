// Tests of tessora-render --video against the real ffmpeg (frames, sizes, rate, colours, the music
// in sync) and against failing stand-ins for it.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "render_test_support.h"
#include "render/music_file.h"
#include "render/sound_track.h"
#include "render/video_output.h"

namespace tessora {
namespace {

using namespace render_test;

// "key=value" lines of ffprobe about one stream ("v:0" or "a:0"); empty when there is none.
std::map<std::string, std::string> probe_stream(const fs::path& file, const std::string& stream) {
    const std::string text =
        command_output("ffprobe -v error -count_frames -select_streams " + stream +
                       " -show_entries stream=codec_name,width,height,r_frame_rate,"
                       "nb_read_frames,pix_fmt,color_space,color_transfer,color_primaries,"
                       "color_range -of default=noprint_wrappers=1 '" +
                       file.string() + "'");
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return fields;
}

// The sound track decoded to mono float samples at 44100 Hz.
std::vector<float> decoded_sound(const fs::path& file) {
    const std::string bytes = command_output("ffmpeg -v error -nostdin -i '" + file.string() +
                                             "' -map 0:a:0 -ac 1 -ar 44100 -f f32le -");
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

// The first frame of a video decoded to RGB bytes.
std::string first_frame_rgb(const fs::path& file) {
    return command_output("ffmpeg -v error -nostdin -i '" + file.string() +
                          "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

class VideoCapture : public RenderCli {};

TEST_F(VideoCapture, FramesAndMusicAreEncodedTogetherInSync) {
    // Silence until 0.4 s, then a 1 kHz tone: where the tone starts in the video shows the sync.
    const int rate = 44100;
    std::vector<float> music(static_cast<std::size_t>(2 * rate * 3 / 2), 0.0f);
    for (int i = rate * 4 / 10; i < rate * 3 / 2; ++i) {
        const float v =
            static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * 1000.0 * i / rate));
        music[2 * static_cast<std::size_t>(i)] = v;
        music[2 * static_cast<std::size_t>(i) + 1] = v;
    }
    testing::write_fixture((dir / "tone.ogg").string(), music, 2, rate);

    struct Case {
        std::string file;
        std::string music;  // "--silent" or "--music tone.ogg"
        std::string video_codec;
        std::string audio_codec;  // "" for no sound track
    };
    const Case cases[] = {
        {"capture.mp4", "--music tone.ogg", "h264", "aac"},
        {"capture.webm", "--music tone.ogg", "vp9", "opus"},
        {"quiet.mp4", "--silent", "h264", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome o = run("--fps 30 --frames 30 " + c.music + " --video " + c.file);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        // Silence fires the flash in every pass; the video's limiter holds most of them back.
        EXPECT_EQ(one_line(o.err).rfind("tessora-render: the flash limiter held back ", 0), 0u)
            << o.err;
        EXPECT_EQ(o.out, "");
        const auto video = probe_stream(dir / c.file, "v:0");
        EXPECT_EQ(video.count("codec_name") ? video.at("codec_name") : "", c.video_codec);
        EXPECT_EQ(video.count("width") ? video.at("width") : "", "640");
        EXPECT_EQ(video.count("height") ? video.at("height") : "", "480");
        EXPECT_EQ(video.count("r_frame_rate") ? video.at("r_frame_rate") : "", "30/1");
        EXPECT_EQ(video.count("nb_read_frames") ? video.at("nb_read_frames") : "", "30");
        const auto audio = probe_stream(dir / c.file, "a:0");
        EXPECT_EQ(audio.count("codec_name") ? audio.at("codec_name") : "", c.audio_codec);
        if (!c.audio_codec.empty()) {
            const std::vector<float> sound = decoded_sound(dir / c.file);
            EXPECT_NEAR(static_cast<double>(sound.size()) / rate, 1.0, 0.03);  // the video's length
            std::size_t onset = 0;
            while (onset < sound.size() && std::fabs(sound[onset]) < 0.25f) {
                ++onset;
            }
            EXPECT_NEAR(static_cast<double>(onset) / rate, 0.4, 0.01);  // music starts with frame 0
        }
    }
    EXPECT_EQ(stray_files({"tone.ogg", "capture.mp4", "capture.webm", "quiet.mp4"}),
              std::vector<std::string>{});
}

// The archive: decoding the .mkv gives back the rendered frames bit for bit (their picture: the
// low 24 bits of each word) and the music sample for sample (24-bit, sound_track.h), here a run
// whose music ends before the video does, so the silence after it is checked too.
TEST_F(VideoCapture, TheLosslessCaptureGivesBackEveryFrameAndSampleExactly) {
    const int rate = 44100;
    std::vector<float> music(static_cast<std::size_t>(2 * rate * 4 / 5));  // 0.8 s
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < music.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = static_cast<double>(i / 2) / rate;
        music[i] = static_cast<float>(0.6 * std::sin(2.0 * 3.14159265358979 * 440.0 * t) +
                                      0.3 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5));
    }
    testing::write_fixture((dir / "song.ogg").string(), music, 2, rate);

    const Outcome video = run("--fps 30 --frames 36 --music song.ogg --video keep.mkv");
    ASSERT_EQ(video.exit_code, 0) << video.err;
    const Outcome raw =
        run("--fps 30 --frames 36 --music song.ogg --limit-flashes --raw frames.raw");
    ASSERT_EQ(raw.exit_code, 0) << raw.err;
    const auto probed = probe_stream(dir / "keep.mkv", "v:0");
    EXPECT_EQ(probed.count("codec_name") ? probed.at("codec_name") : "", "ffv1");
    EXPECT_EQ(probed.count("nb_read_frames") ? probed.at("nb_read_frames") : "", "36");
    EXPECT_EQ(probe_stream(dir / "keep.mkv", "a:0").at("codec_name"), "flac");

    const std::string rendered = read_file(dir / "frames.raw");
    const std::string decoded =
        command_output("ffmpeg -v error -nostdin -i '" + (dir / "keep.mkv").string() +
                       "' -map 0:v:0 -f rawvideo -pix_fmt bgr0 -");
    ASSERT_EQ(rendered.size(), 36 * kFrameBytes);
    ASSERT_EQ(decoded.size(), rendered.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < rendered.size(); i += 4) {
        differing +=
            rendered.compare(i, 3, decoded, i, 3) != 0 ? 1 : 0;  // B G R; the 4th is not shown
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ";

    // The sound track: the music as the renderer decodes it, rounded to 24 bits, then silence.
    DecodedMusic expected_music;
    ASSERT_EQ(load_music((dir / "song.ogg").string(), expected_music), "");
    const std::int64_t frames = capture_audio_frames(36, 30);
    std::string expected;
    sound_track_chunk(SampleFormat::s24_in_s32, expected_music.stereo(), 0, frames, expected);
    const std::string sound = command_output(
        "ffmpeg -v error -nostdin -i '" + (dir / "keep.mkv").string() + "' -map 0:a:0 -f s32le -");
    ASSERT_EQ(sound.size(), static_cast<std::size_t>(frames) * 8);
    EXPECT_TRUE(sound == expected) << "the decoded sound track differs";
    EXPECT_LT(expected_music.frames(), frames);  // the silence after the music is in the check
    EXPECT_EQ(stray_files({"song.ogg", "keep.mkv", "frames.raw"}), std::vector<std::string>{});
}

TEST_F(VideoCapture, ColoursKeepTheirChannelsAndTheTopByteIsIgnored) {
    std::signal(SIGPIPE, SIG_IGN);  // as tessora-render's main does
    // Three vertical bands: red with a full top byte, green with another, plain blue.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (std::int32_t y = 0; y < kFrameHeight; ++y) {
        for (std::int32_t x = 0; x < kFrameWidth; ++x) {
            const std::uint32_t colour = x < 213   ? 0xFFFF0000u
                                         : x < 426 ? 0x8000FF00u
                                                   : 0x000000FFu;
            frame[static_cast<std::size_t>(y) * kFrameWidth + x] = colour;
        }
    }
    for (const char* name : {"bands.mp4", "bands.webm"}) {
        SCOPED_TRACE(name);
        std::string error;
        std::unique_ptr<VideoOutput> video =
            VideoOutput::prepare((dir / name).string(), 10, 3, VideoShape{}, error);
        ASSERT_TRUE(video) << error;
        ASSERT_TRUE(video->start(nullptr, error)) << error;
        for (std::int64_t n = 0; n < 3; ++n) {
            ASSERT_TRUE(video->write(n, frame.data(), error)) << error;
        }
        ASSERT_TRUE(video->finish(error)) << error;
        ASSERT_TRUE(video->put_in_place(error)) << error;
        video->settle();
        const std::string rgb = first_frame_rgb(dir / name);
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3);
        const std::int32_t band_centres[3] = {106, 320, 533};
        for (int band = 0; band < 3; ++band) {
            const std::size_t at =
                3 * (static_cast<std::size_t>(240) * kFrameWidth + band_centres[band]);
            for (int channel = 0; channel < 3; ++channel) {
                const int value = static_cast<unsigned char>(rgb[at + channel]);
                if (channel == band) {
                    EXPECT_GT(value, 220) << "band " << band << " channel " << channel;
                } else {
                    EXPECT_LT(value, 40) << "band " << band << " channel " << channel;
                }
            }
        }
        EXPECT_TRUE(probe_stream(dir / name, "a:0").empty());  // no music given: no sound track
    }
}

// A capture to share, enlarged and framed: 2560 x 1440 at scale 3 with 16:9 bars, each band's
// colour kept, the bars black, tagged BT.709 in limited range; at scale 2 without bars, 1280 x 960.
TEST_F(VideoCapture, EnlargedCapturesKeepTheColoursAndAreTaggedBt709) {
    std::signal(SIGPIPE, SIG_IGN);  // as tessora-render's main does
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (std::int32_t y = 0; y < kFrameHeight; ++y) {
        for (std::int32_t x = 0; x < kFrameWidth; ++x) {
            // red, yellow, blue bands; every other pixel of the yellow one green: detail that a
            // 4:2:0 conversion at 640 x 480 would blend into one colour
            const std::uint32_t colour = x < 213   ? 0x00FF0000u
                                         : x < 426 ? ((x + y) % 2 == 0 ? 0x00FFFF00u : 0x0000FF00u)
                                                   : 0x000000FFu;
            frame[static_cast<std::size_t>(y) * kFrameWidth + x] = colour;
        }
    }
    struct Case {
        const char* name;
        VideoShape shape;
        std::int32_t width, height, left;  // the picture and where the frame starts in it
    };
    // 16:9 at every scale: the frame starts at an even column (VideoShape::left), so at an even
    // scale no 2 x 2 block of colour samples straddles two frame pixels.
    const Case cases[] = {
        {"wide.mp4", VideoShape{3, true}, 2560, 1440, 320},
        {"double.webm", VideoShape{2, false}, 1280, 960, 0},
        {"wide1.mp4", VideoShape{1, true}, 854, 480, 106},
        {"wide2.mp4", VideoShape{2, true}, 1706, 960, 212},
        {"wide4.mp4", VideoShape{4, true}, 3414, 1920, 426},
        {"wide5.mp4", VideoShape{5, true}, 4266, 2400, 532},
        {"wide6.mp4", VideoShape{6, true}, 5120, 2880, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::unique_ptr<VideoOutput> video =
            VideoOutput::prepare((dir / c.name).string(), 10, 3, c.shape, error);
        ASSERT_TRUE(video) << error;
        ASSERT_TRUE(video->start(nullptr, error)) << error;
        for (std::int64_t n = 0; n < 3; ++n) {
            ASSERT_TRUE(video->write(n, frame.data(), error)) << error;
        }
        ASSERT_TRUE(video->finish(error)) << error;
        ASSERT_TRUE(video->put_in_place(error)) << error;
        video->settle();
        auto probed = probe_stream(dir / c.name, "v:0");
        EXPECT_EQ(probed["width"], std::to_string(c.width));
        EXPECT_EQ(probed["height"], std::to_string(c.height));
        EXPECT_EQ(probed["pix_fmt"], "yuv420p");
        EXPECT_EQ(probed["color_space"], "bt709");
        EXPECT_EQ(probed["color_transfer"], "bt709");
        EXPECT_EQ(probed["color_primaries"], "bt709");
        EXPECT_EQ(probed["color_range"], "tv");

        const std::string rgb =
            command_output("ffmpeg -v error -nostdin -i '" + (dir / c.name).string() +
                           "' -frames:v 1 -vf scale=in_color_matrix=bt709:in_range=tv -f rawvideo "
                           "-pix_fmt rgb24 -");
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(c.width) * c.height * 3);
        // the middle row of frame pixel (fx, fy), at its column `column` (its middle by default)
        const auto pixel = [&](std::int32_t fx, std::int32_t fy, std::int32_t column = -1) {
            const std::int32_t s = c.shape.scale;
            const std::int32_t dx = column < 0 ? s / 2 : column;
            const std::size_t at = 3 * (static_cast<std::size_t>(fy * s + s / 2) * c.width +
                                        static_cast<std::size_t>(c.shape.left() + fx * s + dx));
            return std::vector<int>{static_cast<unsigned char>(rgb[at]),
                                    static_cast<unsigned char>(rgb[at + 1]),
                                    static_cast<unsigned char>(rgb[at + 2])};
        };
        const auto near = [](std::vector<int> got, std::vector<int> want) {
            for (int i = 0; i < 3; ++i) {
                if (std::abs(got[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]) >
                    40)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(near(pixel(100, 240), {255, 0, 0}));
        EXPECT_TRUE(near(pixel(500, 240), {0, 0, 255}));
        // At scale 1 every colour sample is shared by two frame pixels, whatever the offset.
        if (c.shape.scale >= 2) {
            EXPECT_TRUE(near(pixel(320, 240), {255, 255, 0}));  // (320 + 240) even: yellow
            EXPECT_TRUE(near(pixel(321, 240), {0, 255, 0}));    // its neighbour: green
            EXPECT_TRUE(near(pixel(320, 241), {0, 255, 0}));
        }
        // At an even scale every column of a frame pixel keeps its colour, its edges too.
        if (c.shape.scale % 2 == 0) {
            for (std::int32_t column = 0; column < c.shape.scale; ++column) {
                EXPECT_TRUE(near(pixel(320, 240, column), {255, 255, 0})) << "column " << column;
                EXPECT_TRUE(near(pixel(321, 240, column), {0, 255, 0})) << "column " << column;
            }
        }
        EXPECT_EQ(c.shape.left(), c.left);
        if (c.left > 0) {
            const std::size_t bar = 3 * (static_cast<std::size_t>(c.height / 2) * c.width + 50);
            EXPECT_LT(static_cast<unsigned char>(rgb[bar]) +
                          static_cast<unsigned char>(rgb[bar + 1]) +
                          static_cast<unsigned char>(rgb[bar + 2]),
                      12);
        }
    }
}

TEST_F(VideoCapture, AFailedEncodeIsOneLineAndLeavesNothing) {
    fs::create_directory(dir / "bin");
    write_file(dir / "existing.mp4", "old contents");
    testing::write_fixture((dir / "song.ogg").string(), std::vector<float>(2 * 44100, 0.25f), 2,
                           44100);
    struct Case {
        std::string name;
        std::string script;  // the stand-in for ffmpeg
        std::string says;
    };
    const Case cases[] = {
        {"refuses",
         "echo \"[libx264 @ 0x5555] Unknown encoder setting\" >&2; echo 'Conversion failed!' >&2; "
         "exit 1",
         "ffmpeg failed (exit status 1): Unknown encoder setting"},
        {"dies midway",
         "head -c 3000000 > /dev/null; for a; do out=\"$a\"; done; echo junk > \"${out#file:}\"; "
         "echo 'disk full' >&2; exit 1",
         "ffmpeg failed (exit status 1): disk full"},
        {"is killed", "head -c 100 > /dev/null; kill -9 $$", "ffmpeg failed (killed by signal 9"},
        {"stops reading", "exit 0", "ffmpeg stopped reading frames"},
        {"writes nothing", "cat > /dev/null; exit 0", "ffmpeg ended without writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / "bin" / "ffmpeg", "#!/bin/sh\n" + c.script + "\n");
        fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
        // Without and with a sound track (which ffmpeg reads on its second input).
        for (const char* music : {"--silent", "--music song.ogg"}) {
            const Outcome o = run("--frames 8 " + std::string(music) + " --video existing.mp4",
                                  "PATH='" + (dir / "bin").string() + ":/usr/bin:/bin'");
            EXPECT_EQ(o.exit_code, 1);
            EXPECT_NE(one_line(o.err).find(c.says), std::string::npos) << o.err;
            EXPECT_EQ(read_file(dir / "existing.mp4"), "old contents");
            EXPECT_EQ(stray_files({"bin", "existing.mp4", "song.ogg"}),
                      std::vector<std::string>{});
        }
    }
}

// The fault this mends: when the last step, the rename over the destination, failed (on Windows
// usually because the old video is open in a player), the run said "unknown error" and deleted the
// fully encoded file. Here a stand-in ffmpeg writes the whole video and then puts a directory
// where the destination was, so the rename fails; the video must stay, named in the message.
TEST_F(VideoCapture, AFinishedVideoThatCannotTakeItsNameIsKeptAndTheMessageSaysWhereAndWhy) {
    fs::create_directory(dir / "bin");
    write_file(dir / "existing.mp4", "old contents");
    write_file(dir / "bin" / "ffmpeg",
               "#!/bin/sh\nfor a; do out=\"$a\"; done; cat > \"${out#file:}\"; "
               "rm -f existing.mp4; mkdir -p existing.mp4/inside; exit 0\n");
    fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
    const Outcome o = run("--frames 8 --silent --video existing.mp4",
                          "PATH='" + (dir / "bin").string() + ":/usr/bin:/bin'");
    EXPECT_EQ(o.exit_code, 1);
    const std::vector<std::string> kept = stray_files({"bin", "existing.mp4"});
    ASSERT_EQ(kept.size(), 1u) << o.err;
    EXPECT_EQ(kept[0].rfind("existing.mp4.partial-", 0), 0u) << kept[0];
    // Eight whole frames as the stand-in received them.
    EXPECT_EQ(fs::file_size(dir / kept[0]), 8u * 640 * 480 * 4);
    EXPECT_NE(one_line(o.err).find("cannot make the video 'existing.mp4': Is a directory; the "
                                   "finished video is kept as 'existing.mp4.partial-"),
              std::string::npos)
        << o.err;
}

// A run fails only once every output has finished: a failed encode leaves the user's earlier raw
// frames, contact sheet and PNG frames byte for byte as they were, and nothing else behind.
TEST_F(VideoCapture, AFailedEncodeLeavesEveryEarlierFileAsItWas) {
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "shots");
    const std::map<fs::path, std::string> earlier = {
        {"keep.raw", "old frames"},
        {"sheet.png", "old sheet"},
        {fs::path("shots") / "frame-000000.png", "old frame 0"},
        {fs::path("shots") / "frame-000004.png", "old frame 4"},
        {"existing.mp4", "old video"},
    };
    for (const auto& [name, bytes] : earlier) write_file(dir / name, bytes);
    // The stand-in reads every frame, then fails as an encoder failing at its end would.
    write_file(dir / "bin" / "ffmpeg",
               "#!/bin/sh\ncat > /dev/null; echo 'disk full' >&2; exit 1\n");
    fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
    const Outcome o = run(
        "--frames 8 --silent --video existing.mp4 --raw keep.raw --contact-sheet sheet.png "
        "--png shots",
        "PATH='" + (dir / "bin").string() + ":/usr/bin:/bin'");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(one_line(o.err).find("ffmpeg failed (exit status 1): disk full"), std::string::npos)
        << o.err;
    for (const auto& [name, bytes] : earlier) EXPECT_EQ(read_file(dir / name), bytes) << name;
    EXPECT_EQ(stray_files({"bin", "shots", "keep.raw", "sheet.png", "existing.mp4"}),
              std::vector<std::string>{});
    std::vector<std::string> shots;
    for (const auto& entry : fs::directory_iterator(dir / "shots"))
        shots.push_back(entry.path().filename().string());
    std::sort(shots.begin(), shots.end());
    EXPECT_EQ(shots, (std::vector<std::string>{"frame-000000.png", "frame-000004.png"}));
}

// Ctrl-C while ffmpeg drains its encoder after the last frame: the run ends with 130 and keeps
// nothing, as at any other moment. The stand-in takes every frame, says it is draining, and
// would write the video a while later.
TEST_F(VideoCapture, CtrlCWhileTheEncoderDrainsEndsWith130AndKeepsNothing) {
    fs::create_directories(dir / "bin");
    write_file(dir / "bin" / "ffmpeg",
               "#!/bin/sh\nfor a; do out=\"$a\"; done; cat > /dev/null; touch draining; sleep 5; "
               "echo video > \"${out#file:}\"; exit 0\n");
    fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
    const std::string script =
        "cd '" + dir.string() + "' || exit 1; PATH='" + (dir / "bin").string() +
        ":/usr/bin:/bin' '" + TESSORA_WITH_DEFAULT_SIGNALS + "' '" + TESSORA_RENDER_EXE +
        "' --frames 4 --silent --video out.mp4 2> err.txt & pid=$!; "
        "for i in $(seq 2400); do [ -e draining ] && break; sleep 0.05; done; "
        "kill -INT $pid; wait $pid; echo $? > code.txt";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_file(dir / "code.txt"), "130\n") << read_file(dir / "err.txt");
    EXPECT_EQ(one_line(read_file(dir / "err.txt")),
              "tessora-render: interrupted after 4 passes; nothing kept");
    EXPECT_EQ(stray_files({"bin", "draining", "err.txt", "code.txt"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessora
