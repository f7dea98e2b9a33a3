// Video clips for tests, made by ffmpeg when a suite starts (clips are never
// committed). Every picture of a counter clip is one flat colour that encodes
// its frame number, so a test tells from any single pixel of the picture,
// read from the player, a texture or a window, which frame is on show.
//
// A suite keeps a ClipFolder for its lifetime (SetUpTestSuite to
// TearDownTestSuite); makeCounterClips() alone fills a folder of the
// caller's. Both need the path of ffmpeg, which the tests' CMake passes as
// ZB_FFMPEG. CTest runs cases in parallel processes, so folders are named
// after the process.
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

inline bool runQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// In `dir`: count.mp4 (H.264 with an AAC track, so the audio has to go
// somewhere even without a sound device) and count.webm (VP8, no audio).
// False when ffmpeg is missing or fails.
inline bool makeCounterClips(const std::filesystem::path& dir, const std::string& ffmpeg) {
    std::filesystem::create_directories(dir);
    const std::string run = ffmpeg + " -nostdin -loglevel error -y ";
    const std::string counter =
        "-f lavfi -i \"color=c=black:s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
        ":r=" + std::to_string(kRate) + ":d=" + std::to_string(kFrames / kRate) +
        ",format=rgb24,geq=r='mod(N\\,8)*32+16':g='floor(N/8)*32+16':b=128\" ";
    const std::string out = (dir / "count").string();
    return runQuietly(run + counter + "-f lavfi -i sine=frequency=440:duration=2 -c:v libx264 -pix_fmt yuv420p " +
                      "-qp 10 -c:a aac -shortest \"" + out + ".mp4\"") &&
           runQuietly(run + counter + "-c:v libvpx -b:v 1M \"" + out + ".webm\"");
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The counter clips in a temporary folder of this process, removed with the
// object. Tests add their own files with path().
class ClipFolder {
public:
    explicit ClipFolder(const std::string& ffmpeg) {
        static int made = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("zb-clips-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        ready_ = makeCounterClips(dir_, ffmpeg);
    }
    ~ClipFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ClipFolder(const ClipFolder&) = delete;
    ClipFolder& operator=(const ClipFolder&) = delete;

    // Whether ffmpeg made both clips.
    bool ready() const { return ready_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
    bool ready_ = false;
};

}  // namespace testclips
