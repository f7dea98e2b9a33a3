// The editor program as a user runs it, watched from outside.
//
//   bench_editor [seconds=4]
//
// In a temporary folder (its HOME and XDG_CONFIG_HOME) it writes mappings of
// 10 and 50 warped quads of the test pattern and, when ffmpeg can make a
// 1080p clip, of one quad of that clip, with one display; the preferences
// open the mapping and show its output window full screen at start-up. For
// each mapping it starts the zobrel binary on $DISPLAY and measures:
//   first frame  start to the first grab of the output window (the window
//                named after the display) that is not all black
//   RSS / peak   VmRSS at the end of the run, VmHWM (/proc/PID/status)
//   CPU          process CPU seconds (all threads) per wall second, over
//                the `seconds` after the first frame (/proc/PID/stat)
// The editor does not report its output's frame rate, and a video source
// opens paused (it plays when the user presses play in the source pane), so
// the clip's case shows the cost of a loaded 1080p clip on its first picture,
// not of playback. Then, for the floor, bench_output runs briefly in the
// same display: the same kind of output window drawn without the editor.
// Prints figures; it is not a test.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
const char* const kLabel = "bench display";

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One quad per cell of a grid over the display, each corner pushed inwards
// a little differently so that every quad is warped.
std::string quads(int count, const std::string& source) {
    int columns = 1;
    while (columns * columns < count) ++columns;
    const int rows = (count + columns - 1) / columns;
    const double w = double(kWidth) / columns, h = double(kHeight) / rows;
    std::ostringstream s;
    for (int i = 0; i < count; ++i) {
        const double x = (i % columns) * w, y = (i / columns) * h, d = 0.04 + 0.02 * (i % 5);
        s << "<shape id=\"q" << i << "\" src=\"" << source << "\" label=\"Q" << i << "\"><type>quad</type>"
          << "<input id=\"i" << i << "\" type=\"rect\" x=\"0\" y=\"0\" width=\"800\" height=\"600\"/>"
          << "<output id=\"o" << i << "\" type=\"quad\">"
          << "<vertex x=\"" << x + w * d << "\" y=\"" << y << "\"/>"
          << "<vertex x=\"" << x + w << "\" y=\"" << y + h * d << "\"/>"
          << "<vertex x=\"" << x + w * (1 - d) << "\" y=\"" << y + h << "\"/>"
          << "<vertex x=\"" << x << "\" y=\"" << y + h * (1 - d) << "\"/></output></shape>";
    }
    return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

void writeMapping(const fs::path& path, const std::string& type, const fs::path& media, int count) {
    writeFile(path, "<zobrel version=\"1.0.0\"><context><sources><source id=\"m\" type=\"" + type +
                        "\" path=\"" + media.string() +
                        "\"/></sources></context><mapping><displays><display index=\"0\" x=\"0\" "
                        "y=\"0\" width=\"" +
                        std::to_string(kWidth) + "\" height=\"" + std::to_string(kHeight) + "\" label=\"" +
                        kLabel + "\" id=\"d0\"/></displays><shapes>" + quads(count, "m") +
                        "</shapes></mapping></zobrel>");
}

// Fields of /proc/PID/status and /proc/PID/stat.
long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {  // fields 14 and 15: user and system ticks
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

Window findWindow(Display* x, Window at, const char* name) {
    char* title = nullptr;
    if (XFetchName(x, at, &title) && title) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return at;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, at, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = findWindow(x, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// A sparse grid of the window's pixels (0 when it cannot be read).
bool sample(Display* x, Window w, std::vector<unsigned long>& pixels) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(x, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    pixels.clear();
    for (int py = 0; py < a.height; py += 37)
        for (int px = 0; px < a.width; px += 37) pixels.push_back(XGetPixel(image, px, py) & 0xffffff);
    XDestroyImage(image);
    return true;
}

bool anyLit(const std::vector<unsigned long>& pixels) {
    for (unsigned long p : pixels)
        if (p) return true;
    return false;
}

struct Result {
    double firstFrame = -1;
    long rssKb = -1, peakKb = -1;
    double cpuPerSecond = -1;
    bool exited = false;
};

Result run(const fs::path& home, const fs::path& mapping, double seconds) {
    writeFile(home / "Zobrel" / "prefs.xml", "<prefs><currentSettingFilePath>" + mapping.string() +
                                                 "</currentSettingFilePath><fullScreenOnStartUp>1"
                                                 "</fullScreenOnStartUp></prefs>");
    Result r;
    Display* x = XOpenDisplay(nullptr);
    if (!x) return r;
    const auto start = Clock::now();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        const std::string log = (home / (mapping.stem().string() + ".log")).string();
        if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) _exit(127);
        execl(ZB_EDITOR, ZB_EDITOR, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::vector<unsigned long> pixels;
    Window out = 0;
    while (since(start) < 20) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            r.exited = true;
            break;
        }
        if (!out) out = findWindow(x, DefaultRootWindow(x), kLabel);
        if (out && sample(x, out, pixels) && anyLit(pixels)) {
            r.firstFrame = since(start);
            break;
        }
        usleep(2000);
    }
    if (r.firstFrame >= 0) {
        const double cpu0 = cpuSeconds(pid);
        const auto t0 = Clock::now();
        while (since(t0) < seconds) usleep(50000);
        const double wall = since(t0);
        r.cpuPerSecond = (cpuSeconds(pid) - cpu0) / wall;
        r.rssKb = statusKb(pid, "VmRSS:");
        r.peakKb = statusKb(pid, "VmHWM:");
    }
    XCloseDisplay(x);
    if (!r.exited) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) != pid; ++i) usleep(10000);
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_editor needs an X display (DISPLAY)\n");
        return 1;
    }
    // A window that goes away between finding and grabbing it is not an error
    // of ours: the grab just fails.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const fs::path home = fs::temp_directory_path() / ("zb-bench-editor-" + std::to_string(getpid()));
    fs::create_directories(home / "Zobrel");
    const fs::path image = fs::path(ZB_DATA_DIR) / "test-pattern.png";
    writeMapping(home / "image10.zbm", "image", image, 10);
    writeMapping(home / "image50.zbm", "image", image, 50);
    const fs::path clip = home / "clip1080.mp4";
    const std::string ffmpeg = ZB_FFMPEG;
    const bool haveClip =
        !ffmpeg.empty() && ffmpeg.find("NOTFOUND") == std::string::npos &&
        std::system((ffmpeg +
                     " -nostdin -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=20 -c:v libx264 "
                     "-preset ultrafast -pix_fmt yuv420p \"" +
                     clip.string() + "\" >/dev/null 2>&1")
                        .c_str()) == 0;
    if (haveClip) writeMapping(home / "video1.zbm", "video", clip, 1);

    std::printf("zobrel, one full-screen %dx%d output window, %.1f s per mapping\n", kWidth, kHeight,
                seconds);
    std::printf("%-30s %12s %9s %9s %10s\n", "mapping", "first frame", "RSS MB", "peak MB", "CPU s/s");
    struct Case {
        const char* name;
        const char* file;
    };
    std::vector<Case> cases = {{"10 quads, one image", "image10.zbm"},
                               {"50 quads, one image", "image50.zbm"}};
    if (haveClip) cases.push_back({"1 quad, 1080p video (paused)", "video1.zbm"});
    bool failed = false;
    for (const Case& c : cases) {
        const Result r = run(home, home / c.file, seconds);
        if (r.firstFrame < 0) {
            std::printf("%-30s no output frame%s (log: %s)\n", c.name, r.exited ? ", the editor exited" : "",
                        (home / c.file).replace_extension(".log").c_str());
            failed = true;
            continue;
        }
        std::printf("%-30s %10.0f ms %9.1f %9.1f %10.2f\n", c.name, r.firstFrame * 1e3, r.rssKb / 1024.0,
                    r.peakKb / 1024.0, r.cpuPerSecond);
    }
    if (!haveClip) std::printf("no 1080p clip (ffmpeg missing or failed): the video case is not run\n");
    std::printf(
        "not measured: the output window's frame rate (the editor does not report it) and video playback\n");
    std::printf("\nfloor: bench_output 0.3 3 (its first table: 1, 16 and 128 quads)\n");
    std::fflush(stdout);
    // Its shapes say goodbye on stdout; only the figures are kept.
    const char* floor =
        "\"" ZB_BENCH_OUTPUT "\" 0.3 3 2>/dev/null | grep -v -e '^destructor ' -e '^shape is destructed'";
    if (std::system(floor) != 0) std::printf("bench_output failed\n");
    std::error_code ignored;
    if (!failed) fs::remove_all(home, ignored);
    return 0;
}
