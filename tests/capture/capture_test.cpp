// show_capture on the generated data pack: frame-exact repeatability and a
// known moment of the show.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "support/temp_dir.h"

namespace {

const std::string kCapture = SHOW_BINARY_DIR "/show_capture";
const std::string kData = SHOW_BINARY_DIR "/data";

struct rgb_picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool read_png(const std::string& path, rgb_picture& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgb.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

TEST(CaptureTest, SameSeedSizeAndRateGiveIdenticalFrames) {
    test_support::temp_dir dir;
    std::string log;
    const std::string common = kCapture + " --quiet --data " + kData + " --size 160x120 --fps 30 --seed 5 --start 20 --end 26";
    ASSERT_EQ(test_support::run_command(common + " --hashes " + dir.path() + "/a.txt", log), 0) << log;
    ASSERT_EQ(test_support::run_command(common + " --hashes " + dir.path() + "/b.txt", log), 0) << log;
    const std::string a = test_support::read_file(dir.path() + "/a.txt");
    const std::string b = test_support::read_file(dir.path() + "/b.txt");
    EXPECT_EQ(a, b);
    // The window holds moving pictures: many different frames, so equality means something.
    std::set<std::string> distinct;
    std::istringstream lines(a);
    std::string index, time, hash;
    int frames = 0;
    while (lines >> index >> time >> hash) {
        distinct.insert(hash);
        ++frames;
    }
    EXPECT_EQ(frames, 6 * 30);
    EXPECT_GT(distinct.size(), 30u);
}

TEST(CaptureTest, LogoIsBlackBeforeTheFirstPluckAndLitAfter) {
    test_support::temp_dir dir;
    std::string log;
    ASSERT_EQ(test_support::run_command(kCapture + " --quiet --data " + kData + " --size 160x120 --seed 2 --at 2.0,6.5 --png " +
                                            dir.path(),
                                        log),
              0)
        << log;
    rgb_picture before, after;
    ASSERT_TRUE(read_png(dir.path() + "/at_002.000.png", before)) << log;
    ASSERT_TRUE(read_png(dir.path() + "/at_006.500.png", after)) << log;
    EXPECT_EQ(before.width, 160);
    EXPECT_EQ(before.height, 120);
    int max_before = 0, bright_after = 0;
    for (unsigned char v : before.rgb) max_before = std::max<int>(max_before, v);
    for (unsigned char v : after.rgb) bright_after += v > 64;
    EXPECT_EQ(max_before, 0) << "the overlay's bars still wait and no logo strip is lit at 2 s";
    EXPECT_GT(bright_after, 300) << "two logo strips are lit after the second pluck";
}

// The video holds the frames the stills show, upright, with the music beside them.
TEST(CaptureTest, VideoHoldsTheFramesUprightWithSound) {
    test_support::temp_dir dir;
    std::string log;
    const std::string video = dir.path() + "/part.mp4";
    ASSERT_EQ(test_support::run_command(kCapture + " --quiet --data " + kData +
                                            " --size 160x120 --fps 30 --seed 3 --start 5 --end 7 --out " + video +
                                            " --at 6.5 --png " + dir.path(),
                                        log),
              0)
        << log;
    std::string probe;
    ASSERT_EQ(test_support::run_command("ffprobe -v error -show_entries stream=codec_name,width,height,nb_frames "
                                        "-of csv=p=0 " + video,
                                        probe),
              0)
        << probe;
    EXPECT_NE(probe.find("h264,160,120,60"), std::string::npos) << probe;
    EXPECT_NE(probe.find("aac"), std::string::npos) << probe;

    // Frame 45 of the video is show time 5 + 45/30 = 6.5 s.
    const std::string decoded = dir.path() + "/frame.rgb";
    ASSERT_EQ(test_support::run_command("ffmpeg -v error -y -i " + video +
                                            " -vf 'select=eq(n\\,45)' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + decoded,
                                        log),
              0)
        << log;
    rgb_picture still;
    ASSERT_TRUE(read_png(dir.path() + "/at_006.500.png", still));
    const std::string frame = test_support::read_file(decoded);
    ASSERT_EQ(frame.size(), still.rgb.size());
    // Mean difference per channel to the still, as it stands and upside down.
    const size_t row = 160 * 3;
    double upright = 0, upside_down = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        const size_t y = i / row, x = i % row;
        const int v = static_cast<unsigned char>(frame[i]);
        upright += std::abs(v - still.rgb[i]);
        upside_down += std::abs(v - still.rgb[(119 - y) * row + x]);
    }
    upright /= static_cast<double>(frame.size());
    upside_down /= static_cast<double>(frame.size());
    EXPECT_LT(upright, 8.0) << "the encoder's loss only (about 3.6 here)";
    EXPECT_GT(upside_down, 2 * upright + 2.0);
}

// The stream durations ffprobe gives for a video file, by codec type.
std::map<std::string, double> stream_durations(const std::string& video) {
    std::string probe;
    std::map<std::string, double> by_type;
    if (test_support::run_command("ffprobe -v error -show_entries stream=codec_type,duration -of csv=p=0 " + video,
                                  probe) != 0)
        return by_type;
    std::istringstream lines(probe);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t comma = line.find(',');
        if (comma != std::string::npos) by_type[line.substr(0, comma)] = std::atof(line.c_str() + comma + 1);
    }
    return by_type;
}

// The sound runs as long as the picture: to the end of the show being played,
// wherever its schedule puts it, or to the end of the music when that comes
// first (91 s of samples; the MP3 file's own length, 91.04 s, counts its
// padding); the picture is never cut to the sound.
TEST(CaptureTest, VideoSoundRunsToTheEndOfTheShowOrOfTheMusic) {
    struct {
        const char* show_end;
        double picture, sound;  // seconds, from the start at 89 s
    } cases[] = {{"90", 1.0, 1.0}, {"91", 2.0, 2.0}, {"92", 3.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("the show ends at ") + c.show_end + " s");
        test_support::temp_dir dir;
        const std::string script = dir.path() + "/end.script";
        std::ofstream(script) << "schedule efekt_01 0.1\nschedule none " << c.show_end
                              << "\nschedule none 999\nsync 0 \"start\"\nsync 9999 \"end\"\n"
                                 "cue 0 0 0 0 \"hold\"\ncue 9999 0 0 0 \"end\"\n";
        const std::string video = dir.path() + "/end.mp4";
        std::string log;
        ASSERT_EQ(test_support::run_command(kCapture + " --quiet --data " + kData + " --size 64x48 --seed 1 --script " +
                                                script + " --start 89 --out " + video,
                                            log),
                  0)
            << log;
        const auto durations = stream_durations(video);
        ASSERT_TRUE(durations.count("video") && durations.count("audio")) << log;
        EXPECT_NEAR(durations.at("video"), c.picture, 0.001);
        // The AAC encoder works in blocks of 1024 samples (23 ms).
        EXPECT_NEAR(durations.at("audio"), c.sound, 0.025);
    }
}

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

// A still that was asked for and cannot be written is an error naming its
// time: at or after --end, before --start (refused at once, 2), or past the
// show's end (found when the recording stops, 1). A reachable one is written.
TEST(CaptureTest, StillsOutsideTheRecordingAreErrors) {
    struct {
        const char* args;
        int status;
        const char* message;  // null: none expected
        const char* written;  // the still that must exist, or null for none
    } cases[] = {
        {"--at 5 --end 5", 2, "the still at 5 s lies at or after --end", nullptr},
        {"--at 5,7 --end 6", 2, "the still at 7 s lies at or after --end", nullptr},
        {"--start 10 --at 5", 2, "the still at 5 s lies before --start", nullptr},
        {"--start 89 --at 95", 2, "the still at 95 s lies at or after the end of the show (90 s)", nullptr},
        {"--start 89 --at 89.99", 1, "No still at 89.99 s: the show ended before it", nullptr},
        {"--start 89 --at 89.5", 0, nullptr, "at_089.500.png"},
        {"--start 10 --at 10.34", 0, nullptr, "at_010.340.png"},  // the still is the frame at 10.4 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        test_support::temp_dir dir;
        std::string log;
        const int status = test_support::run_command(
            kCapture + " --quiet --data " + kData + " --size 64x48 --fps 10 --png " + dir.path() + "/stills " + c.args,
            log);
        EXPECT_EQ(status, c.status) << log;
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
        if (c.written) {
            EXPECT_TRUE(file_exists(dir.path() + "/stills/" + c.written)) << log;
        } else {
            EXPECT_FALSE(file_exists(dir.path() + "/stills/at_095.000.png"));
            EXPECT_FALSE(file_exists(dir.path() + "/stills/at_005.000.png"));
        }
    }
}

TEST(CaptureTest, HelpAndVersion) {
    for (const char* flag : {"--help", "-h"}) {
        std::string log;
        EXPECT_EQ(test_support::run_command(kCapture + " " + flag, log), 0) << log;
        EXPECT_EQ(log.rfind("usage: show_capture", 0), 0u) << log;
        for (const char* option : {"--out", "--png", "--at", "--sheet", "--size", "--fps", "--supersample", "--start",
                                   "--end", "--seed", "--data", "--variant", "--hashes", "--quiet", "--help", "--version"})
            EXPECT_NE(log.find(std::string(" ") + option + " "), std::string::npos) << option << "\n" << log;
        EXPECT_EQ(log.find("Captured"), std::string::npos) << log;
    }
    std::string log;
    EXPECT_EQ(test_support::run_command(kCapture + " --version", log), 0) << log;
    EXPECT_EQ(log.rfind("show_capture ", 0), 0u) << log;
    EXPECT_EQ(log.find("unknown"), std::string::npos) << log;
}

// Every option value is read by the show's rules; a bad one is named with its
// value, then the usage, exit 2. Recording nothing is an error too.
TEST(CaptureTest, BadOptionsAreNamedWithTheirValue) {
    struct {
        const char* args;
        const char* message;
        bool usage;
    } cases[] = {
        {"--start abc", "--start: 'abc' is not a number of seconds", true},
        {"--start 0x10", "--start: '0x10' is not a number of seconds", true},
        {"--start 1e2", "--start: '1e2' is not a number of seconds", true},
        {"--at 5,x", "--at: 'x' is not a number of seconds", true},
        {"--seed -1", "--seed: '-1' is not a seed: a whole number from 0 to 4294967295", true},
        {"--seed 4294967296", "--seed: '4294967296' is not a seed", true},
        {"--seed 12345678901234567890123", "--seed: '12345678901234567890123' is not a seed", true},
        {"--fps 0", "--fps: '0' is not a whole number from 1 to 1000", true},
        {"--supersample 0", "--supersample: '0' is not a whole number from 1 to 4", true},
        {"--supersample 5", "--supersample: '5' is not a whole number from 1 to 4", true},
        {"--supersample 2x", "--supersample: '2x' is not a whole number from 1 to 4", true},
        {"--size 1921x1080 --supersample 4",
         "--supersample: 4 times 1921x1080 is 7684x4320, beyond the largest size drawn, 7680x4320", true},
        {"--supersample 3 --size 640x1441",
         "--supersample: 3 times 640x1441 is 1920x4323, beyond the largest size drawn, 7680x4320", true},
        {"--data ''", "--data: the name is empty", true},
        {"--script ''", "--script: the name is empty", true},
        {"--variant tv", "--variant: 'tv' is not console, fullscreen or windowed", true},
        {"--quiet --bogus", "unknown option '--bogus'", true},
        {"--start", "--start: the value (S) is missing", true},
        {"--start 95", "--start: 95 s lies at or after the end of the show (90 s): nothing to record", false},
        {"--start 89.999 --fps 10", "--start: no frame at 10 fps lies between 89.999 s and the end of the show", false},
    };
    for (const auto& c : cases) {
        std::string log;
        EXPECT_EQ(test_support::run_command(kCapture + " --data " + kData + " --size 16x16 " + c.args, log), 2)
            << c.args << "\n" << log;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.args << "\n" << log;
        EXPECT_EQ(log.find("usage: show_capture") != std::string::npos, c.usage) << c.args << "\n" << log;
        EXPECT_EQ(log.find("Captured"), std::string::npos) << c.args << "\n" << log;
    }
    // The largest seed is a seed like any other.
    std::string log;
    EXPECT_EQ(test_support::run_command(
                  kCapture + " --quiet --data " + kData + " --size 16x16 --seed 4294967295 --start 89.9 --end 89.95",
                  log),
              0)
        << log;
    EXPECT_NE(log.find("Captured 3 frames"), std::string::npos) << log;
}

// The largest size drawn is the largest frame: the frame's size times the
// factor, whichever option comes first.
TEST(CaptureOptionsTest, SupersampleIsBoundByTheLargestSizeDrawn) {
    struct {
        std::vector<std::string> args;
        bool ok;
        int factor;
    } cases[] = {
        {{}, true, 1},
        {{"--size", "1920x1080", "--supersample", "4"}, true, 4},
        {{"--supersample", "4", "--size", "1920x1081"}, false, 4},
        {{"--size", "7680x4320"}, true, 1},
        {{"--size", "7680x4320", "--supersample", "2"}, false, 2},
        {{"--supersample", "3", "--supersample", "1", "--size", "7680x4320"}, true, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"show_capture"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        capture_options o;
        std::string error;
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(parse_capture_options(static_cast<int>(argv.size()), argv.data(), o, error), c.ok) << error;
        EXPECT_EQ(o.supersample, c.factor);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

// Each pixel the rounded mean of its factor x factor block: the reference
// filter, written apart from the capture's.
rgb_picture box_filtered(const rgb_picture& big, int factor) {
    rgb_picture out;
    out.width = big.width / factor;
    out.height = big.height / factor;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    const int n = factor * factor;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += big.rgb[((static_cast<size_t>(y) * factor + dy) * big.width + x * factor + dx) * 3 + c];
                out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<unsigned char>((sum + n / 2) / n);
            }
    return out;
}

// A supersampled still is the same moment captured at the larger size and
// box-filtered down, for stills alone and for stills taken beside the video
// (they are read from the frame on its way to the encoder).
TEST(CaptureTest, SupersampledFramesAreTheLargerFramesFilteredDown) {
    struct {
        int factor;
        const char* at;
        const char* still;
        bool video;
    } cases[] = {{2, "77", "at_077.000.png", false}, {3, "77", "at_077.000.png", true},
                 {2, "20.5", "at_020.500.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " x at " + c.at + (c.video ? " with the video" : ""));
        test_support::temp_dir dir;
        const std::string common =
            kCapture + " --quiet --data " + kData + " --seed 4 --start " + c.at + " --at " + c.at + " --png ";
        const std::string still = std::string("/") + c.still;
        std::string log;
        const std::string big_size = std::to_string(160 * c.factor) + "x" + std::to_string(120 * c.factor);
        ASSERT_EQ(test_support::run_command(common + dir.path() + "/big --size " + big_size, log), 0) << log;
        ASSERT_EQ(test_support::run_command(common + dir.path() + "/plain --size 160x120", log), 0) << log;
        const std::string video = dir.path() + "/part.mp4";
        const std::string with_video = " --end " + std::to_string(std::stod(c.at) + 0.5) + " --out " + video;
        ASSERT_EQ(test_support::run_command(common + dir.path() + "/super --size 160x120 --supersample " +
                                                std::to_string(c.factor) + (c.video ? with_video : ""),
                                            log),
                  0)
            << log;
        rgb_picture big, plain, super;
        ASSERT_TRUE(read_png(dir.path() + "/big" + still, big)) << still;
        ASSERT_TRUE(read_png(dir.path() + "/plain" + still, plain)) << still;
        ASSERT_TRUE(read_png(dir.path() + "/super" + still, super)) << still;
        const rgb_picture reference = box_filtered(big, c.factor);
        ASSERT_EQ(super.width, 160);
        ASSERT_EQ(super.height, 120);
        EXPECT_TRUE(super.rgb == reference.rgb);
        // The moment holds detail that drawing at the larger size changes.
        size_t differ = 0;
        for (size_t i = 0; i < plain.rgb.size(); ++i) differ += plain.rgb[i] != super.rgb[i];
        EXPECT_GT(differ, plain.rgb.size() / 20) << "the still drawn at the plain size differs in many places";
        if (c.video) {
            std::string probe;
            ASSERT_EQ(test_support::run_command(
                          "ffprobe -v error -show_entries stream=width,height -of csv=p=0 " + video, probe),
                      0)
                << probe;
            EXPECT_NE(probe.find("160,120"), std::string::npos) << probe;
        }
    }
}

TEST(CaptureTest, VideoNeedsAnEvenSize) {
    std::string log;
    EXPECT_EQ(test_support::run_command(kCapture + " --quiet --data " + kData + " --size 161x120 --out x.mp4", log), 2);
    EXPECT_NE(log.find("even width and height"), std::string::npos) << log;
}

// Without ffmpeg the video cannot be written: said at once, exit 2, no file.
TEST(CaptureTest, VideoWithoutFfmpegOnThePathIsRefused) {
    test_support::temp_dir dir;
    const std::string video = dir.path() + "/x.mp4";
    std::string log;
    EXPECT_EQ(test_support::run_command("PATH=" + dir.path() + " " + kCapture + " --quiet --data " + kData +
                                            " --out " + video, log),
              2);
    EXPECT_NE(log.find("no ffmpeg on the PATH"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(video));
}

// Index, time and hash of each frame of a --hashes file, keyed by time.
std::map<std::string, std::string> hashes_by_time(const std::string& text) {
    std::map<std::string, std::string> by_time;
    std::istringstream lines(text);
    std::string index, time, hash;
    while (lines >> index >> time >> hash) by_time[time] = hash;
    return by_time;
}

// The seeks that used to go wrong: the break-up of the white wall after
// --start 37, the flares after a start off the frame grid, the clouds after
// --start 60. Each frame of a stretch started late is the run's own frame.
TEST(CaptureTest, StartShowsTheFramesOfTheRunFromZero) {
    test_support::temp_dir dir;
    std::string log;
    const std::string common = kCapture + " --quiet --data " + kData + " --size 160x120 --fps 30 --seed 5";
    ASSERT_EQ(test_support::run_command(common + " --end 66.1 --hashes " + dir.path() + "/run.txt", log), 0) << log;
    const auto run = hashes_by_time(test_support::read_file(dir.path() + "/run.txt"));
    ASSERT_EQ(run.size(), 1983u);

    struct Stretch {
        const char* start;
        const char* end;
        const char* first_time;  // the first frame of the grid at or after the start
        size_t frames;
    };
    const Stretch stretches[] = {
        {"37", "37.55", "37.000000", 17},
        {"50.01", "51.05", "50.033333", 31},
        {"60", "66.05", "60.000000", 182},
        {"63", "63.2", "63.000000", 6},  // the clouds' first frame draws nothing
    };
    for (const Stretch& s : stretches) {
        const std::string file = dir.path() + "/from_" + s.start + ".txt";
        ASSERT_EQ(test_support::run_command(common + " --start " + s.start + " --end " + s.end + " --hashes " + file, log),
                  0)
            << log;
        const std::string text = test_support::read_file(file);
        const auto part = hashes_by_time(text);
        EXPECT_EQ(part.size(), s.frames) << s.start;
        EXPECT_NE(text.find(std::string(" ") + s.first_time + " "), std::string::npos) << s.start << "\n" << text;
        for (const auto& frame : part) {
            ASSERT_TRUE(run.count(frame.first)) << frame.first;
            EXPECT_EQ(frame.second, run.at(frame.first)) << "start " << s.start << ", frame at " << frame.first;
        }
    }
}

// A start whose first frames draw nothing (the clouds' first frame; above 70
// frames per second also the frames where no step of theirs is due) records
// the run's own picture there, the last it drew before the start. The clouds
// follow the flares at 1 s here (set going at once by twelve early sync
// events), so that the runs from 0 are short.
TEST(CaptureTest, StartOnFramesThatDrawNothingRecordsTheRunsPicture) {
    test_support::temp_dir dir;
    const std::string script = dir.path() + "/early_clouds.script";
    {
        std::ofstream out(script);
        out << "schedule efekt_03 0.1\nschedule efekt_09 1\nschedule none 1.5\nschedule none 999\nsync 0 \"start\"\n";
        for (int i = 1; i <= 12; ++i) out << "sync " << 0.005 * i << " \"early\"\n";
        out << "sync 9999 \"end\"\ncue 0 1 0 0 \"hold\"\ncue 9999 1 0 0 \"end\"\n";
    }
    const std::string common =
        kCapture + " --quiet --data " + kData + " --size 160x120 --seed 11 --script " + script + " --end 1.1";
    struct {
        int fps;
        const char* start;
        const char* first_time;
    } cases[] = {{60, "1", "1.000000"}, {1000, "1", "1.000000"}, {1000, "1.004", "1.004000"},
                 {1000, "1.0205", "1.021000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps from " + c.start);
        std::string log;
        const std::string fps = " --fps " + std::to_string(c.fps);
        const std::string run_file = dir.path() + "/run" + std::to_string(c.fps) + ".txt";
        ASSERT_EQ(test_support::run_command(common + fps + " --hashes " + run_file, log), 0) << log;
        const auto run = hashes_by_time(test_support::read_file(run_file));
        const std::string part_file = dir.path() + "/part.txt";
        ASSERT_EQ(test_support::run_command(common + fps + " --start " + c.start + " --hashes " + part_file, log), 0)
            << log;
        const auto part = hashes_by_time(test_support::read_file(part_file));
        ASSERT_TRUE(part.count(c.first_time)) << test_support::read_file(part_file);
        EXPECT_NE(part.at(c.first_time), run.at("0.050000")) << "a picture, not the black one before the show";
        for (const auto& frame : part) {
            ASSERT_TRUE(run.count(frame.first)) << frame.first;
            EXPECT_EQ(frame.second, run.at(frame.first)) << "frame at " << frame.first;
        }
    }
}

}  // namespace
