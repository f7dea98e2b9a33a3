// zb-spout-sender: shares a moving test picture, or an image file, under a
// sender name, so that the editor's Spout sources (and the tests) have a
// sender to receive from. Stops cleanly on SIGINT and SIGTERM, which removes
// the sender; a sender killed otherwise is removed by the next receiver that
// looks.
#include <FreeImage.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SpoutSender.h"
#include "SpoutShm.h"
#include "TestPicture.h"

namespace {

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

const char* kUsage =
    "usage: zb-spout-sender --name NAME [--size WxH] [--fps N] [--image FILE] [--frames N]\n"
    "  --name NAME    the sender name, 1 to 255 bytes\n"
    "  --size WxH     frame size (default 640x360; with --image, the image is scaled to it)\n"
    "  --fps N        frames per second (default 30; 0 = as fast as possible)\n"
    "  --image FILE   share this image instead of the moving test picture\n"
    "  --frames N     stop after N frames (default: run until interrupted)\n"
    "  --help         print this and exit\n"
    "exit status: 0 stopped by SIGINT, SIGTERM or --frames; 1 the image cannot be\n"
    "  loaded or the sender cannot be made; 2 bad usage; 3 another program cut the\n"
    "  sender's shared memory short\n";

// A status that no sanitizer gives for a crash (AddressSanitizer and UBSan
// exit with 1), so that a test tells this intended stop from a fault.
constexpr int kExitCutShort = 3;

struct Options {
    std::string name;
    bool haveName = false;
    unsigned width = 640, height = 360;
    bool haveSize = false;
    double fps = 30;
    std::string image;
    unsigned long long frames = 0;
};

bool parseUnsigned(const char* text, unsigned long long& out) {
    if (!*text || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

// False for bad usage, said on standard error; `help` set for --help.
bool parse(int argc, char** argv, Options& o, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zb-spout-sender: %s needs a value\n", arg.c_str());
            return false;
        }
        const char* value = argv[++i];
        unsigned long long n = 0;
        if (arg == "--name") {
            o.name = value;
            if (o.name.empty() || o.name.size() > spoutshm::kMaxNameBytes) {
                std::fprintf(stderr, "zb-spout-sender: --name wants 1 to %zu bytes, not %zu\n",
                             spoutshm::kMaxNameBytes, o.name.size());
                return false;
            }
            o.haveName = true;
        } else if (arg == "--size") {
            unsigned long long w = 0, h = 0;
            const char* x = std::strchr(value, 'x');
            if (!x || !parseUnsigned(std::string(value, x).c_str(), w) || !parseUnsigned(x + 1, h) || w == 0 ||
                h == 0 || w > 16384 || h > 16384) {
                std::fprintf(stderr, "zb-spout-sender: --size wants WxH with 1..16384 each, not \"%s\"\n", value);
                return false;
            }
            o.width = unsigned(w);
            o.height = unsigned(h);
            o.haveSize = true;
        } else if (arg == "--fps") {
            char* end = nullptr;
            o.fps = std::strtod(value, &end);
            if (*end != '\0' || !(o.fps >= 0) || o.fps > 1000) {
                std::fprintf(stderr, "zb-spout-sender: --fps wants 0..1000, not \"%s\"\n", value);
                return false;
            }
        } else if (arg == "--image") {
            o.image = value;
        } else if (arg == "--frames") {
            if (!parseUnsigned(value, n)) {
                std::fprintf(stderr, "zb-spout-sender: --frames wants a count, not \"%s\"\n", value);
                return false;
            }
            o.frames = n;
        } else {
            std::fprintf(stderr, "zb-spout-sender: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    if (!o.haveName) std::fprintf(stderr, "zb-spout-sender: --name is required\n");
    return o.haveName;
}

// The image as RGBA8, top row first, scaled to the requested size if any.
bool loadImage(Options& o, std::vector<unsigned char>& pixels) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(o.image.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(o.image.c_str());
    FIBITMAP* loaded = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, o.image.c_str(), 0);
    if (!loaded) {
        std::fprintf(stderr, "zb-spout-sender: cannot load image %s\n", o.image.c_str());
        return false;
    }
    FIBITMAP* image = FreeImage_ConvertTo32Bits(loaded);
    FreeImage_Unload(loaded);
    if (image && o.haveSize &&
        (FreeImage_GetWidth(image) != o.width || FreeImage_GetHeight(image) != o.height)) {
        FIBITMAP* scaled = FreeImage_Rescale(image, int(o.width), int(o.height), FILTER_BILINEAR);
        FreeImage_Unload(image);
        image = scaled;
    }
    if (!image) {
        std::fprintf(stderr, "zb-spout-sender: cannot convert image %s\n", o.image.c_str());
        return false;
    }
    o.width = FreeImage_GetWidth(image);
    o.height = FreeImage_GetHeight(image);
    pixels.resize(std::size_t(o.width) * o.height * 4);
    for (unsigned y = 0; y < o.height; ++y) {
        const BYTE* src = FreeImage_GetScanLine(image, int(o.height - 1 - y));  // FreeImage keeps rows bottom-up
        unsigned char* dst = &pixels[std::size_t(y) * o.width * 4];
        for (unsigned x = 0; x < o.width; ++x, src += 4, dst += 4) {
            dst[0] = src[FI_RGBA_RED];
            dst[1] = src[FI_RGBA_GREEN];
            dst[2] = src[FI_RGBA_BLUE];
            dst[3] = src[FI_RGBA_ALPHA];
        }
    }
    FreeImage_Unload(image);
    return true;
}

timespec addNs(timespec t, long long ns) {
    ns += t.tv_nsec;
    t.tv_sec += time_t(ns / 1000000000);
    t.tv_nsec = long(ns % 1000000000);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool help = false;
    if (!parse(argc, argv, o, help)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<unsigned char> pixels;
    if (!o.image.empty() && !loadImage(o, pixels)) return 1;
    if (o.image.empty()) pixels.resize(std::size_t(o.width) * o.height * 4);

    struct sigaction sa {};
    sa.sa_handler = onSignal;  // no SA_RESTART: the signal must cut the frame wait short
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    SpoutSender sender;
    if (!sender.CreateSender(o.name.c_str(), o.width, o.height)) return 1;
    std::printf("zb-spout-sender: sharing \"%s\" at %ux%u\n", o.name.c_str(), o.width, o.height);
    std::fflush(stdout);

    const long long periodNs = o.fps > 0 ? static_cast<long long>(1e9 / o.fps) : 0;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (unsigned long long frame = 1; !stopRequested && (o.frames == 0 || frame <= o.frames); ++frame) {
        if (o.image.empty()) zbspout::drawTestPicture(pixels.data(), o.width, o.height, frame);
        // The size never changes, so a frame fails only when the segment was cut
        // short under it (said on standard error by the transport).
        if (!sender.SendImage(pixels.data(), o.width, o.height)) return kExitCutShort;
        if (periodNs > 0) {
            // Against the start time, so that late frames do not add up to drift.
            const timespec next = addNs(start, periodNs * static_cast<long long>(frame));
            while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
        }
    }
    sender.ReleaseSender();
    return 0;
}
