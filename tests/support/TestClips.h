// Video clips for tests, made once by ffmpeg when the tests are built (clips
// are never committed; tests/CMakeLists.txt makes them). Every picture of a
// counter clip is one flat colour that encodes its frame number, so a test
// tells from any single pixel of the picture, read from the player, a
// texture or a window, which frame is on show.
//
// A suite keeps a ClipFolder for its lifetime (SetUpTestSuite to
// TearDownTestSuite): a folder of its own with copies of the clips, to which
// it may add files. The test's CMake gives it the clips with
// zb_use_test_clips (ZB_TEST_CLIPS). CTest runs cases in parallel processes,
// so folders are named after the process.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace testclips {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kRate = 25;
constexpr int kFrames = 50;  // 2 s
constexpr int kLastFrame = kFrames - 1;

// Frame n is painted red (n % 8) * 32 + 16, green (n / 8) * 32 + 16, blue
// 128: levels 32 apart survive lossy coding and filtering.
inline int frameOf(int red, int green) {
    return int(std::lround((red - 16) / 32.0)) + 8 * int(std::lround((green - 16) / 32.0));
}

// True when red and green are close enough to a counter colour to trust
// frameOf (anything else, such as a black background, is not a frame).
inline bool isCounterColour(int red, int green, int blue) {
    auto near = [](int value, int level) { return std::abs(value - level) <= 10; };
    const int f = frameOf(red, green);
    return f >= 0 && f < kFrames && near(red, (f % 8) * 32 + 16) && near(green, (f / 8) * 32 + 16) &&
           near(blue, 128);
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the build put the clips: count.mp4 (H.264 with an AAC track, so
// the audio has to go somewhere even without a sound device), count.webm
// (VP8, no audio) and audio.wav (a sound alone).
inline const char* clipsDir() {
    return ZB_TEST_CLIPS;
}

// Copies of the counter clips in a temporary folder of this process, removed
// with the object. Tests add their own files with path().
class ClipFolder {
public:
    ClipFolder() {
        static int made = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("zb-clips-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::error_code failed;
        std::filesystem::create_directories(dir_, failed);
        for (const char* name : {"count.mp4", "count.webm"})
            if (!failed)
                std::filesystem::copy_file(std::filesystem::path(clipsDir()) / name, dir_ / name, failed);
        ready_ = !failed;
        if (failed)
            problem_ = "no test clips in " + std::string(clipsDir()) +
                       " (the build makes them with ffmpeg), or " + dir_.string() +
                       " could not be written: " + failed.message();
    }
    ~ClipFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ClipFolder(const ClipFolder&) = delete;
    ClipFolder& operator=(const ClipFolder&) = delete;

    // Whether both clips are there; problem() says why not.
    bool ready() const { return ready_; }
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
    bool ready_ = false;
    std::string problem_;
};

}  // namespace testclips
