// ofVideoPlayer on real clips that ffmpeg made when the tests were built
// (tests/CMakeLists.txt): every picture paints its frame number as a colour,
// so a test can tell by the pixels which frame is on show.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ForgedPictures.h"
#include "ForgedStreams.h"
#include "LogCapture.h"
#include "TiedChild.h"
#include "ofAppRunner.h"
#include "ofGLProgrammableRenderer.h"
#include "ofUtils.h"
#include "ofVideoPlayer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrames = 50;  // 2 s at 25 frames per second
constexpr int kLastFrame = kFrames - 1;

// Frame n is painted red (n % 8) * 32 + 16, green (n / 8) * 32 + 16: levels
// 32 apart survive lossy coding.

int shownFrame(const ofVideoPlayer& player) {
    const ofPixels& pixels = player.getPixels();
    if (!pixels.isAllocated()) return -1;
    const ofColor c = pixels.getColor(pixels.getWidth() / 2, pixels.getHeight() / 2);
    return int(std::lround((c.r - 16) / 32.0)) + 8 * int(std::lround((c.g - 16) / 32.0));
}

// Calls update() as a main loop would until done() holds; false when the limit
// passes first.
bool updateUntil(ofVideoPlayer& player, const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        player.update();
        if (done()) return true;
        std::this_thread::sleep_for(4ms);
    }
    return false;
}

// Runs the update loop for a while; returns the frames that were shown.
std::vector<int> updateFor(ofVideoPlayer& player, std::chrono::milliseconds span) {
    std::vector<int> shown;
    updateUntil(
        player,
        [&] {
            if (player.isFrameNew()) shown.push_back(shownFrame(player));
            return false;
        },
        span);
    return shown;
}

using Clock = std::chrono::steady_clock;

// The pictures a clip at 25 frames per second moves on in `span` of the
// clock, rounded up: what a check against the clock allows for the time that
// really passed between two reads, however busy the machine.
int framesIn(Clock::duration span) {
    return int(std::ceil(std::chrono::duration<double>(span).count() * 25));
}

std::size_t warningsAndWorse(const LogCapture& log) {
    std::size_t n = 0;
    for (const LogCapture::Entry& e : log.entries()) n += e.level >= OF_LOG_WARNING;
    return n;
}

// Runs ffmpeg (ZB_FFMPEG) with the arguments, quiet; true when it succeeded.
bool ffmpeg(const std::string& arguments) {
    const std::string command = std::string(ZB_FFMPEG) + " -nostdin -loglevel error -y " + arguments;
    return tied::shell(command + " >/dev/null 2>&1") == 0;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A JPEG of width x height as its frame header says: a small one from ffmpeg
// (which makes nothing larger than 16384 a side), resized in its header.
bool writeJpeg(const fs::path& path, std::uint16_t width, std::uint16_t height) {
    const fs::path small = path.string() + ".small.jpg";
    return ffmpeg("-f lavfi -i color=c=gray:s=64x64 -frames:v 1 \"" + small.string() + "\"") &&
           forged::writeResizedJpeg(small, path, width, height);
}

}  // namespace

class VideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zb-video-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // The clips the build made: H.264 with an AAC track (the audio has to
        // go somewhere without a sound device), VP8 without audio, a sound.
        std::error_code failed;
        for (const char* name : {"count.mp4", "count.webm", "audio.wav"})
            if (!failed) fs::copy_file(fs::path(ZB_TEST_CLIPS) / name, dir_ / name, failed);
        ready_ = !failed;
        if (!ready_) return;

        writeFile(dir_ / "text.mp4", "This is a text file, not a video.\n");
        // ffmpeg writes the MP4 index at the end: the first half has none.
        const std::string mp4 = readFile(dir_ / "count.mp4");
        writeFile(dir_ / "truncated.mp4", mp4.substr(0, mp4.size() / 2));
        // WebM keeps its header in front: the first 70% plays and then stops.
        const std::string webm = readFile(dir_ / "count.webm");
        writeFile(dir_ / "cut.webm", webm.substr(0, webm.size() * 7 / 10));
        std::mt19937 random(7);
        std::string noise(64 * 1024, '\0');
        for (char& c : noise) c = char(random());
        writeFile(dir_ / "random.mp4", noise);
        fs::create_directories(dir_ / "folder.mp4");
        // Opening a pipe that nobody writes blocks: it must be refused, not read.
        ready_ = ::mkfifo(path("pipe.mp4").c_str(), 0600) == 0;
    }

    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void SetUp() override {
        if (!ready_)
            FAIL() << "no test clips in " << ZB_TEST_CLIPS << " (the build makes them with ffmpeg), or "
                   << dir_ << " could not be written";
    }

    static std::string path(const std::string& name) { return (dir_ / name).string(); }

    static fs::path dir_;
    static bool ready_;
};

fs::path VideoPlayerTest::dir_;
bool VideoPlayerTest::ready_ = false;

// ---- Playback, for both containers and codecs ------------------------------

class VideoPlaybackTest : public VideoPlayerTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        VideoPlayerTest::SetUp();
        if (HasFatalFailure()) return;
        player.setUseTexture(false);
        ASSERT_TRUE(player.load(path(GetParam())));
    }
    ofVideoPlayer player;
};

TEST_P(VideoPlaybackTest, LoadsStoppedAtTheFirstFrame) {
    EXPECT_TRUE(player.isLoaded());
    EXPECT_EQ(player.getWidth(), kWidth);
    EXPECT_EQ(player.getHeight(), kHeight);
    EXPECT_NEAR(player.getDuration(), 2.0, 0.05);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(player.getLoopState(), OF_LOOP_NORMAL);
    EXPECT_EQ(player.getPosition(), 0.0f);

    player.update();
    ASSERT_TRUE(player.isFrameNew());
    EXPECT_EQ(player.getPixels().getWidth(), std::size_t(kWidth));
    EXPECT_EQ(player.getPixels().getNumChannels(), 4u);
    EXPECT_EQ(shownFrame(player), 0);
    // Stopped means stopped: nothing new arrives.
    EXPECT_TRUE(updateFor(player, 300ms).empty());
    EXPECT_EQ(shownFrame(player), 0);
}

TEST_P(VideoPlaybackTest, PauseHoldsTheFrameAndPlayResumesFromIt) {
    // Paused at frame 10 or later, and at least 10 before the end, so that
    // resuming has pictures to show; a machine that stalled past that point
    // gets another try from the start.
    int atPause = -1, held = -1;
    Clock::duration sincePicture{};
    const auto deadline = Clock::now() + 60s;
    while (held < 0 || held >= kLastFrame - 10) {
        ASSERT_LT(Clock::now(), deadline) << "never paused before frame " << kLastFrame - 10;
        player.setPosition(0);
        player.play();
        EXPECT_TRUE(player.isPlaying());
        Clock::time_point beforeUpdate;
        ASSERT_TRUE(updateUntil(player, [&] {
            beforeUpdate = Clock::now();  // the next update comes after this
            return player.isFrameNew() && shownFrame(player) >= 10;
        }));
        atPause = shownFrame(player);
        player.setPaused(true);
        sincePicture = Clock::now() - beforeUpdate;
        EXPECT_TRUE(player.isPaused());
        // 800 ms of the clock, in which a playing clip moves on 20 pictures.
        // The picture on its way at the pause may still land (one at most),
        // as may those the slow loop had not taken yet; then it holds.
        const std::vector<int> shown = updateFor(player, 800ms);
        held = shownFrame(player);
        int steps = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) steps += shown[i] != (i ? shown[i - 1] : atPause);
        EXPECT_LE(steps, 1);
        EXPECT_GE(held, atPause);
        EXPECT_LE(held, atPause + 1 + framesIn(sincePicture));
    }
    EXPECT_EQ(shownFrame(player), held);
    EXPECT_NEAR(player.getPosition() * player.getDuration(), held / 25.0, 0.25);

    // Resumed from the held picture: the next one is later, by no more than
    // the clock moved on since the resume.
    const auto resumed = Clock::now();
    player.setPaused(false);
    EXPECT_FALSE(player.isPaused());
    ASSERT_TRUE(updateUntil(player, [&] { return player.isFrameNew(); }));
    EXPECT_GT(shownFrame(player), held);
    EXPECT_LE(shownFrame(player), held + 2 + framesIn(Clock::now() - resumed));
}

TEST_P(VideoPlaybackTest, GetPositionFollowsPlayback) {
    player.setLoopState(OF_LOOP_NONE);  // a stall must not wrap it round to the start
    player.play();
    const double duration = player.getDuration();
    float last = 0;
    int samples = 0;
    Clock::time_point previousRead = Clock::now();
    Clock::time_point lastPicture = previousRead;
    updateUntil(player, [&] {
        const float position = player.getPosition();
        const Clock::time_point read = Clock::now();
        EXPECT_GE(position, last);
        last = position;
        // The picture on show came after the read before this one: within a
        // few frames of the position, which may have moved on by the time
        // that passed since then.
        if (player.isFrameNew()) {
            const double ahead = position * duration - shownFrame(player) / 25.0;
            EXPECT_GE(ahead, -0.25);
            EXPECT_LE(ahead, 0.25 + std::chrono::duration<double>(read - previousRead).count());
            lastPicture = previousRead;
            ++samples;
        }
        previousRead = read;
        return shownFrame(player) >= 40;
    });
    EXPECT_GT(samples, 10);
    // Where it stopped: the position of the picture on show.
    EXPECT_GE(last * duration, shownFrame(player) / 25.0 - 0.25);
    EXPECT_LE(last * duration,
              shownFrame(player) / 25.0 + 0.25 + std::chrono::duration<double>(previousRead - lastPicture).count());
}

TEST_P(VideoPlaybackTest, LoopsBackToTheStartByDefault) {
    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return shownFrame(player) >= kLastFrame - 4; }));
    ASSERT_TRUE(updateUntil(player, [&] { return shownFrame(player) <= 5; }));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(player.getIsMovieDone());
    EXPECT_TRUE(updateUntil(player, [&] { return shownFrame(player) >= 10; }));
}

TEST_P(VideoPlaybackTest, WithoutLoopingStopsOnTheLastFrame) {
    player.setLoopState(OF_LOOP_NONE);
    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return player.getIsMovieDone(); }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(updateUntil(player, [&] { return shownFrame(player) == kLastFrame; }));
    EXPECT_TRUE(updateFor(player, 300ms).empty());
    EXPECT_GT(player.getPosition(), 0.95f);

    // Playing again starts over.
    player.play();
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(updateUntil(player, [&] { return player.isFrameNew() && shownFrame(player) < 10; }));
    EXPECT_FALSE(player.getIsMovieDone());
}

TEST_P(VideoPlaybackTest, SetPositionShowsTheFrameAtThatTime) {
    player.update();
    for (int frame : {37, 0, 13, kLastFrame, 25}) {
        SCOPED_TRACE(frame);
        const float position = (frame + 0.5f) / kFrames;  // the middle of the frame
        player.setPosition(position);
        ASSERT_TRUE(updateUntil(player, [&] { return player.isFrameNew(); }, 5s));
        EXPECT_EQ(shownFrame(player), frame);
        EXPECT_NEAR(player.getPosition(), position, 0.02);
    }
    // Playing goes on from there, by no more than the clock moved on.
    const auto started = Clock::now();
    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return player.isFrameNew(); }));
    EXPECT_GE(shownFrame(player), 25);
    EXPECT_LE(shownFrame(player), 25 + 2 + framesIn(Clock::now() - started));
}

TEST_P(VideoPlaybackTest, StopReturnsToTheStart) {
    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return shownFrame(player) >= 10; }));
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPaused());
    ASSERT_TRUE(updateUntil(player, [&] { return shownFrame(player) == 0; }, 5s));
    EXPECT_TRUE(updateFor(player, 300ms).empty());
    EXPECT_NEAR(player.getPosition(), 0.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Clips, VideoPlaybackTest, ::testing::Values("count.mp4", "count.webm"),
                         [](const auto& info) { return std::string(info.param).substr(6); });

// ---- Loading ----------------------------------------------------------------

TEST_F(VideoPlayerTest, RelativePathsAreInTheDataFolder) {
    const std::string root = ofGetDataPathRoot();
    ofSetDataPathRoot(dir_.string());
    ofVideoPlayer player;
    player.setUseTexture(false);
    EXPECT_TRUE(player.load("count.webm"));
    ofSetDataPathRoot(root);
    EXPECT_EQ(player.getWidth(), kWidth);
}

TEST_F(VideoPlayerTest, CloseAndReloadWhilePlaying) {
    ofVideoPlayer player;
    player.setUseTexture(false);
    ASSERT_TRUE(player.load(path("count.mp4")));
    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return shownFrame(player) >= 5; }));
    // Loading again closes the playing file and starts stopped.
    ASSERT_TRUE(player.load(path("count.webm")));
    EXPECT_FALSE(player.isPlaying());
    player.update();
    EXPECT_EQ(shownFrame(player), 0);
    player.play();
    player.close();
    EXPECT_FALSE(player.isLoaded());
    EXPECT_EQ(player.getWidth(), 0);
    EXPECT_EQ(player.getPosition(), 0.0f);
    player.update();
    EXPECT_FALSE(player.isFrameNew());
}

TEST_F(VideoPlayerTest, BrokenFilesFailToLoadWithOneWarning) {
    ofVideoPlayer player;
    player.setUseTexture(false);
    for (const char* name : {"missing.mp4", "text.mp4", "truncated.mp4", "random.mp4", "audio.wav", "folder.mp4", "pipe.mp4"}) {
        SCOPED_TRACE(name);
        // A player that held a clip reports nothing of it afterwards.
        ASSERT_TRUE(player.load(path("count.webm")));
        LogCapture log;
        EXPECT_FALSE(player.load(path(name)));
        EXPECT_FALSE(player.isLoaded());
        EXPECT_EQ(player.getWidth(), 0);
        EXPECT_EQ(player.getHeight(), 0);
        ASSERT_EQ(warningsAndWorse(log), 1u);
        EXPECT_NE(log.entries().back().message.find(path(name)), std::string::npos)
            << log.entries().back().message;

        // Everything else on a failed player is harmless and silent.
        player.play();
        player.setPosition(0.5f);
        player.setPaused(true);
        player.setPaused(false);
        for (int i = 0; i < 5; ++i) player.update();
        EXPECT_FALSE(player.isFrameNew());
        EXPECT_EQ(player.getPosition(), 0.0f);
        EXPECT_EQ(warningsAndWorse(log), 1u);
    }
}

// Still pictures forged at any size, named as videos.
enum class Forged { Png, Jpeg, Gif };

std::string forgedName(Forged kind, std::uint32_t width, std::uint32_t height) {
    static const char* const extension[] = {"png", "jpg", "gif"};
    return "still-" + std::to_string(width) + "x" + std::to_string(height) + "." + extension[int(kind)] + ".mp4";
}

// A PNG of one colour, 1-bit grey, or `rgb` (what a decoder that believed it
// would fill with width x height x 3 bytes).
bool writeForged(Forged kind, const fs::path& file, std::uint32_t width, std::uint32_t height, bool rgb = false) {
    switch (kind) {
    case Forged::Png:
        return forged::writeFlatPng(file, width, height, rgb);
    case Forged::Jpeg:
        return writeJpeg(file, std::uint16_t(width), std::uint16_t(height));
    case Forged::Gif:
        return forged::writeGif(file, std::uint16_t(width), std::uint16_t(height));
    }
    return false;
}

// GStreamer decodes a still picture named as a video like any clip; one
// larger than a texture can hold is refused on the size it gives on its way
// into the decoder (a PNG's header, a JPEG's caps) or the demuxer (a GIF's
// logical screen, which libav's demuxer decodes a whole picture of before
// anything reaches a decoder), before either allocates it. Without a GL
// context the limit is 16384 a side.
TEST_F(VideoPlayerTest, PicturesBeyondTheTextureLimitAreRefused) {
    struct Case {
        std::uint32_t width, height;
        Forged kind;
        bool loads;
    };
    const Case cases[] = {{24000, 24000, Forged::Png, false},  {16385, 8, Forged::Png, false},
                          {8, 16385, Forged::Png, false},      {16384, 8, Forged::Png, true},
                          {24000, 24000, Forged::Jpeg, false}, {16385, 64, Forged::Jpeg, false},
                          {64, 64, Forged::Jpeg, true},        {24000, 24000, Forged::Gif, false},
                          {8, 16385, Forged::Gif, false},      {64, 64, Forged::Gif, true}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        const std::string file = path(forgedName(c.kind, c.width, c.height));
        SCOPED_TRACE(file);
        ASSERT_TRUE(writeForged(c.kind, file, c.width, c.height));
        ofVideoPlayer player;
        player.setUseTexture(false);
        LogCapture log;
        ASSERT_EQ(player.load(file), c.loads);
        if (c.loads) {
            EXPECT_EQ(player.getWidth(), float(c.width));
            EXPECT_EQ(warningsAndWorse(log), 0u);
            continue;
        }
        EXPECT_EQ(player.getWidth(), 0);
        ASSERT_EQ(warningsAndWorse(log), 1u);
        const std::string& message = log.entries().back().message;
        EXPECT_NE(message.find(file), std::string::npos) << message;
        EXPECT_NE(message.find(size), std::string::npos) << message;
    }
}

// The peak resident size of this process so far (VmHWM), in kB; -1 if unknown.
long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Refused, a picture costs next to nothing: each load runs in a process of its
// own (a death test, so one that has run nothing else), which fails when the
// load failed for another reason than the picture's size, or when its peak
// resident size grew by more than kMaxGrowthMb. Decoded, the RGB PNG alone
// would take 1.7 GB. The bound is on memory, not time.
TEST_F(VideoPlayerTest, PicturesBeyondTheTextureLimitAreRefusedBeforeTheyAreDecoded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr long kMaxGrowthMb = 400;
    // The child runs this body again up to its own case: the parent's process
    // is the one it must die with, and the parent's folder holds the pictures.
    if (!std::getenv("ZB_VIDEO_TEST_PARENT")) {
        setenv("ZB_VIDEO_TEST_PARENT", std::to_string(::getpid()).c_str(), 1);
        setenv("ZB_VIDEO_TEST_FOLDER", dir_.c_str(), 1);
    }
    const pid_t parent = pid_t(std::atol(std::getenv("ZB_VIDEO_TEST_PARENT")));
    const fs::path folder = std::getenv("ZB_VIDEO_TEST_FOLDER");
    for (Forged kind : {Forged::Png, Forged::Jpeg, Forged::Gif}) {
        const std::string file = (folder / forgedName(kind, 24000, 24000)).string();
        SCOPED_TRACE(file);
        if (::getpid() == parent) {
            ASSERT_TRUE(writeForged(kind, file, 24000, 24000, true));
        }
        EXPECT_EXIT(
            {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent) std::_Exit(3);
                const long before = peakResidentKb();
                bool loaded = false;
                std::string why;
                {
                    ofVideoPlayer player;
                    player.setUseTexture(false);
                    LogCapture quiet;
                    loaded = player.load(file);
                    if (!quiet.entries().empty()) why = quiet.entries().back().message;
                }
                const long grewMb = (peakResidentKb() - before) / 1024;
                std::error_code ignored;
                fs::remove_all(dir_, ignored);  // the child's own copy of the suite's folder
                // Refused for its size, not failed for another reason (such
                // as the first-picture wait, which a decoder at work on the
                // whole picture would also run into).
                const bool refused = !loaded && why.find("24000 x 24000, larger than the largest texture") !=
                                                    std::string::npos;
                std::fprintf(stderr, "%s; peak resident size grew by %ld MB\n",
                             loaded    ? "loaded"
                             : refused ? "refused"
                                       : ("failed otherwise: " + why).c_str(),
                             grewMb);
                std::_Exit(loaded || before < 0 ? 1 : !refused ? 4 : grewMb > kMaxGrowthMb ? 2 : 0);
            },
            ::testing::ExitedWithCode(0), "refused");
    }
}

// An MP4 with its index in front (as streamed files are), cut at points
// before its first picture: its streams end, or the demuxer fails, before a
// picture comes. Either way the load fails at once, with the reason; none
// of them waits out the first-picture limit.
TEST_F(VideoPlayerTest, ClipsEndingBeforeTheirFirstPictureFailAtOnce) {
    const fs::path front = dir_ / "index-in-front.mp4";
    ASSERT_TRUE(ffmpeg("-i \"" + path("count.mp4") + "\" -c copy -movflags +faststart \"" + front.string() + "\""));
    const std::string mp4 = readFile(front);
    std::size_t mdat = 0;  // the offset of the media data box, after the index
    for (std::size_t at = 0; at + 8 <= mp4.size() && !mdat;) {
        std::size_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | std::uint8_t(mp4[at + i]);
        if (mp4.compare(at + 4, 4, "mdat") == 0) mdat = at;
        if (size < 8) break;
        at += size;
    }
    ASSERT_GT(mdat, 0u) << "no media data box in " << front;
    bool endedEarly = false;
    ofVideoPlayer player;
    player.setUseTexture(false);
    for (std::size_t cut : {mdat - 100, mdat, mdat + 8, mdat + 100, mdat + 250}) {
        SCOPED_TRACE(cut);
        const std::string file = path("cut-at-" + std::to_string(cut) + ".mp4");
        writeFile(file, mp4.substr(0, cut));
        LogCapture log;
        EXPECT_FALSE(player.load(file));
        ASSERT_EQ(warningsAndWorse(log), 1u);
        const std::string& message = log.entries().back().message;
        EXPECT_EQ(message.find("no first picture"), std::string::npos) << message;
        endedEarly = endedEarly || message.find("ended before its first picture") != std::string::npos;
    }
    EXPECT_TRUE(endedEarly) << "no cut ended before its first picture";
}

// An MP4 as ffmpeg writes it, its index after the media data, cut short at
// points all through the file: none has an index, so every one fails, with
// the reason and at once, never by waiting out the first-picture limit. The
// demuxer gives up on such a file in different ways depending on where it
// was cut (a short read, no streams at all, an end of stream), and some of
// them lose a race with the load that waits, so the loop goes over many
// cuts, twice.
TEST_F(VideoPlayerTest, ClipsCutShortWithTheirIndexAtTheEndFailAtOnce) {
    const std::string mp4 = readFile(path("count.mp4"));
    ASSERT_NE(mp4.find("mdat"), std::string::npos);
    ASSERT_GT(mp4.rfind("moov"), mp4.find("mdat")) << "count.mp4 has its index in front";
    constexpr std::size_t kCuts = 40;
    ofVideoPlayer player;
    player.setUseTexture(false);
    std::vector<std::string> waited;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < kCuts; ++i) {
            const std::size_t cut = 64 + (mp4.size() - 128) * i / kCuts;
            const std::string file = path("index-at-end-" + std::to_string(cut) + ".mp4");
            if (round == 0) writeFile(file, mp4.substr(0, cut));
            LogCapture log;
            EXPECT_FALSE(player.load(file)) << cut;
            const std::vector<std::string> warnings = log.messages(OF_LOG_WARNING);
            EXPECT_EQ(warnings.size(), 1u) << cut;
            for (const std::string& message : warnings)
                if (message.find("no first picture") != std::string::npos)
                    waited.push_back(std::to_string(cut));
        }
    }
    std::string list;
    for (const std::string& cut : waited) list += " " + cut;
    EXPECT_TRUE(waited.empty()) << waited.size() << " of " << 2 * kCuts
                                << " loads waited out the first-picture limit, cut at:" << list;
}

// A header that announces a video stream, then 20 GB of zeros (sparse
// files: the zeros take no disk). The demuxer finds nothing to play in them
// and reads on through the whole file, every block of it progress; the load
// gives up after a bounded part of it, and says that and why, instead of
// reading to the end. FLV's demuxer is in the plugins every clip needs; a
// machine without a transport stream demuxer refuses the .ts at once, for
// want of a plug-in, and has nothing to read on with.
TEST_F(VideoPlayerTest, FilesWhoseVideoNeverComesAreGivenUpOnAfterABoundedRead) {
    struct Case {
        const char* name;
        std::string header;
        bool mayLackDemuxer;
    };
    const Case cases[] = {{"zeros.flv", forged::flvHeader(), false},
                          {"zeros.ts", forged::transportStreamHeader(), true}};
    ofVideoPlayer player;
    player.setUseTexture(false);
    for (const Case& c : cases) {
        const std::string file = path(c.name);
        SCOPED_TRACE(file);
        ASSERT_TRUE(forged::writeSparse(file, c.header, std::uintmax_t(20) << 30));
        LogCapture log;
        EXPECT_FALSE(player.load(file));
        ASSERT_EQ(warningsAndWorse(log), 1u);
        const std::string& message = log.entries().back().message;
        if (c.mayLackDemuxer && message.find("missing a plug-in") != std::string::npos) continue;
        EXPECT_NE(message.find("given up after reading"), std::string::npos) << message;
        EXPECT_NE(message.find("no video stream was found"), std::string::npos) << message;
    }
}

TEST_F(VideoPlayerTest, ClipCutShortPlaysWhatItHasAndStops) {
    ofVideoPlayer player;
    player.setUseTexture(false);
    LogCapture log;
    ASSERT_TRUE(player.load(path("cut.webm")));
    player.setLoopState(OF_LOOP_NONE);
    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return !player.isPlaying(); }));
    EXPECT_GT(shownFrame(player), 0);
    EXPECT_LT(shownFrame(player), kLastFrame);
    EXPECT_LE(warningsAndWorse(log), 1u);
}

TEST_F(VideoPlayerTest, UrlLookingNamesAreOnlyFileNames) {
    // A server that would see any attempt to fetch the URL.
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/count.mp4";

    ofVideoPlayer player;
    player.setUseTexture(false);
    for (const std::string& name : {url, "file://" + path("count.mp4")}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(player.load(name));
        EXPECT_EQ(warningsAndWorse(log), 1u);
    }
    pollfd waiting{server, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "the player connected to " << url;
    ::close(server);
}

// ---- Volume -----------------------------------------------------------------

TEST_F(VideoPlayerTest, VolumeIsLimitedToZeroToOne) {
    struct Case {
        float given;
        float kept;
        bool warns;
    };
    const Case cases[] = {{0.5f, 0.5f, false}, {1.0f, 1.0f, false}, {0.0f, 0.0f, false},
                          {1.5f, 1.0f, true},  {-0.2f, 0.0f, true}};
    ofVideoPlayer player;
    player.setUseTexture(false);
    ASSERT_TRUE(player.load(path("count.mp4")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        LogCapture log;
        player.setVolume(c.given);
        EXPECT_EQ(player.getVolume(), c.kept);
        EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), c.warns ? 1u : 0u);
    }
    // Set before a load, it holds for the clip loaded next.
    player.setVolume(0.25f);
    ASSERT_TRUE(player.load(path("count.mp4")));
    EXPECT_EQ(player.getVolume(), 0.25f);
    player.play();
    EXPECT_TRUE(updateUntil(player, [&] { return shownFrame(player) >= 5; }));
}

// ---- Texture (needs an X server) -------------------------------------------

class VideoTextureTest : public VideoPlayerTest {
protected:
    void SetUp() override {
        VideoPlayerTest::SetUp();
        if (HasFatalFailure()) return;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X server (DISPLAY)";
        ofGLFWWindowSettings settings;
        settings.setSize(kWidth, kHeight);
        settings.visible = false;
        settings.numSamples = 0;
        window = ofCreateWindow(settings);
        ASSERT_TRUE(window);
        window->makeCurrent();
    }
    void TearDown() override {
        if (window) window->close();
    }

    // The frame number painted in the middle of the texture, read back.
    static int textureFrame(const ofVideoPlayer& player) {
        ofPixels pixels;
        if (!player.getTexture().readToPixels(pixels)) return -1;
        const ofColor c = pixels.getColor(pixels.getWidth() / 2, pixels.getHeight() / 2);
        return int(std::lround((c.r - 16) / 32.0)) + 8 * int(std::lround((c.g - 16) / 32.0));
    }

    std::shared_ptr<ofAppBaseWindow> window;
};

TEST_F(VideoTextureTest, TextureShowsEachNewPicture) {
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(path("count.mp4")));
    EXPECT_FALSE(player.getTexture().isAllocated());
    player.update();
    ASSERT_TRUE(player.getTexture().isAllocated());
    EXPECT_EQ(player.getTexture().getWidth(), kWidth);
    EXPECT_EQ(player.getTexture().getHeight(), kHeight);
    EXPECT_EQ(textureFrame(player), 0);

    player.play();
    ASSERT_TRUE(updateUntil(player, [&] { return shownFrame(player) >= 10; }));
    EXPECT_EQ(textureFrame(player), shownFrame(player));

    player.close();
    EXPECT_FALSE(player.getTexture().isAllocated());
}

TEST_F(VideoTextureTest, DrawAndBindLeaveTheGLStateAsFound) {
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(path("count.webm")));
    player.setPosition(20.5f / kFrames);
    ASSERT_TRUE(updateUntil(player, [&] { return player.isFrameNew() && shownFrame(player) == 20; }, 5s));

    window->renderer()->startRender(kWidth, kHeight);
    player.draw(0, 0);
    unsigned char centre[4] = {0, 0, 0, 0};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    const ofColor expected = player.getPixels().getColor(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre[0], expected.r, 2);
    EXPECT_NEAR(centre[1], expected.g, 2);
    EXPECT_NEAR(centre[2], expected.b, 2);

    GLint before = -1, during = -1, after = -1;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
    player.bind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &during);
    player.unbind();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
    EXPECT_EQ(GLuint(during), player.getTexture().getTextureData().textureID);
    EXPECT_EQ(after, before);
}

TEST_F(VideoTextureTest, WithoutTextureNothingIsUploaded) {
    ofVideoPlayer player;
    player.setUseTexture(false);
    ASSERT_TRUE(player.load(path("count.webm")));
    player.update();
    EXPECT_EQ(shownFrame(player), 0);
    EXPECT_FALSE(player.getTexture().isAllocated());
    // Nothing to bind or draw: harmless.
    player.bind();
    player.unbind();
    player.draw(0, 0);
}
