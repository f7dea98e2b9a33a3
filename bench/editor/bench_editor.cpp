// The editor program as a user runs it, watched from outside.
//
//   bench_editor [seconds=4] [video [pairs=1]]
//
// In a temporary folder (its HOME and XDG_CONFIG_HOME) it writes mappings of
// 10 and 50 warped quads of the test pattern and, when ffmpeg can make a
// 1080p clip, of one quad of that clip and of one quad of a still picture of
// the same size (a frame of the same test source), with one display; the
// preferences
// open the mapping and show its output window full screen at start-up. For
// each mapping it starts the zobrel binary on $DISPLAY and measures:
//   first frame  start to the first grab of the output window (the window
//                named after the display) that is not all black
//   fps          frames the output window showed per second over the
//                `seconds` after the first frame: every swap of a GL window
//                puts its whole picture into the window, which the X server
//                reports to us as damage (XDamage, one rectangle per swap)
//   CPU          process CPU seconds (all threads) per wall second and per
//                output frame, over the same seconds (/proc/PID/stat)
//   RSS / peak   VmRSS at the end of the run, VmHWM (/proc/PID/status)
// A video opens stopped, as the editor restarts every clip stopped: for the
// clip the benchmark clicks the clip in the source pane and then "Play" in
// its panel, as a user would, raising the editor over the output window for
// the clicks and the output window again before it measures. For the still
// picture it clicks the picture only, so that the editor shows the same
// preview. The clip's figures are then given as fractions of the still
// picture's: what playing costs over showing the same pixels.
// With "video" only the clip and the still picture run, `pairs` times one
// after the other, and the fractions' medians close the table; then, `pairs`
// times, a mapping of 10 quads of a 720p clip, left stopped, for how soon its
// first picture is on show (the median closes the table).
// The same image mappings are then run without the output window, watching
// the editor's own window, for what it costs by itself.
// Then, for the floor, bench_output draws the same numbers of quads in the
// same kind of window without the editor ("ours" in its table: the output
// application alone, vertical sync off), and a bare program opens the
// editor's two windows in the editor's frame-buffer format with one
// 1920x1080 texture, which is the memory that Mesa's software renderer
// takes before the editor holds anything. Prints figures; it is not a test.
//
//   bench_editor memory [shapes=20000] [seconds=180] [mapping.zbm]
//
// The editor's memory with a large mapping instead: it opens a mapping of
// `shapes` warped quads of the test pattern (or the given file) at start-up,
// without the output window, and the benchmark prints the time until the
// title names the file (loaded), then VmRSS at that moment and every 30 s of
// drawing, VmHWM at the end, and how long the editor takes to exit after its
// window is asked to close (as by its close button) at the end.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
const char* const kLabel = "bench display";
// In the editor's window: the second entry of the source pane, which is the
// mapping's only source when that is a video or another picture than the
// test pattern (the test pattern is the first), and "Play" in the panel that
// a click on a clip opens.
constexpr int kClipEntry[2] = {1470, 249};
constexpr int kPlayButton[2] = {1470, 652};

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

// The first window, depth first from `at`, whose name starts with `name`
// (and equals it when `exact`).
Window findWindow(Display* x, Window at, const char* name, bool exact = true) {
    char* title = nullptr;
    if (XFetchName(x, at, &title) && title) {
        const bool match = exact ? std::strcmp(title, name) == 0 : std::strncmp(title, name, std::strlen(name)) == 0;
        XFree(title);
        if (match) return at;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, at, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = findWindow(x, children[i], name, exact);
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

// Counts the pictures a window receives. Mesa's renderer on an X server
// without direct rendering puts the whole back buffer into the window at
// every swap; with raw rectangles the server reports each of those puts.
class FrameCounter {
public:
    FrameCounter(Display* x, Window w) : x_(x) {
        int errorBase = 0;
        if (!XDamageQueryExtension(x_, &eventBase_, &errorBase)) return;
        damage_ = XDamageCreate(x_, w, XDamageReportRawRectangles);
        XSync(x_, False);
    }
    ~FrameCounter() {
        if (damage_) XDamageDestroy(x_, damage_);
    }
    bool ok() const { return damage_ != 0; }
    // Reads what has arrived; gives the frames counted so far.
    long pump() {
        while (XPending(x_)) {
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type != eventBase_ + XDamageNotify) continue;
            // One put can come as several rectangles; the last says no more.
            if (!reinterpret_cast<XDamageNotifyEvent&>(e).more) ++frames_;
        }
        return frames_;
    }

private:
    Display* x_;
    int eventBase_ = 0;
    Damage damage_ = 0;
    long frames_ = 0;
};

void xdotool(const std::string& args) {
    if (std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) != 0)
        std::fprintf(stderr, "xdotool %s failed\n", args.c_str());
}

// Clicks the source (the second entry) and, with `play`, "Play" in the
// editor's window, which lies under the full-screen output window: raised
// for the clicks, lowered after.
bool selectSource(Display* x, Window out, bool play) {
    const Window editor = findWindow(x, DefaultRootWindow(x), "Zobrel: ", false);
    if (!editor) return false;
    XRaiseWindow(x, editor);
    XSync(x, False);
    usleep(300000);
    const std::string w = std::to_string(editor);
    for (const int* at : {kClipEntry, kPlayButton}) {
        if (at == kPlayButton && !play) break;
        xdotool("mousemove --window " + w + " " + std::to_string(at[0]) + " " + std::to_string(at[1]) +
                " click 1");
        usleep(300000);
    }
    XRaiseWindow(x, out);
    XSync(x, False);
    usleep(500000);
    return true;
}

struct Result {
    double firstFrame = -1;
    double fps = -1;
    long changedFrames = -1;  // distinct sampled pictures while measuring
    long rssKb = -1, peakKb = -1;
    double cpuPerSecond = -1;
    bool exited = false;
    bool played = true;
};

// With `editorOnly` no output window opens, and the editor's own window is
// the one watched.
enum class Clicks { Nothing, Select, SelectAndPlay };

Result run(const fs::path& home, const fs::path& mapping, double seconds, Clicks clicks,
           bool editorOnly = false) {
    const bool play = clicks == Clicks::SelectAndPlay;
    writeFile(home / "Zobrel" / "prefs.xml", "<prefs><currentSettingFilePath>" + mapping.string() +
                                                 "</currentSettingFilePath><fullScreenOnStartUp>" +
                                                 (editorOnly ? "0" : "1") + "</fullScreenOnStartUp></prefs>");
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
        if (!out) out = editorOnly ? findWindow(x, DefaultRootWindow(x), "Zobrel: ", false)
                                   : findWindow(x, DefaultRootWindow(x), kLabel);
        if (out && sample(x, out, pixels) && anyLit(pixels)) {
            r.firstFrame = since(start);
            break;
        }
        usleep(2000);
    }
    if (r.firstFrame >= 0) {
        if (clicks != Clicks::Nothing) r.played = selectSource(x, out, play);
        FrameCounter frames(x, out);
        std::set<std::vector<unsigned long>> pictures;
        const double cpu0 = cpuSeconds(pid);
        const long frames0 = frames.pump();
        const auto t0 = Clock::now();
        auto lastSample = t0 - std::chrono::seconds(1);
        while (since(t0) < seconds) {
            frames.pump();
            // A few grabs a second tell a playing picture from a still one.
            if (play && Clock::now() - lastSample > std::chrono::milliseconds(200)) {
                lastSample = Clock::now();
                if (sample(x, out, pixels)) pictures.insert(pixels);
            }
            usleep(1000);
        }
        const double wall = since(t0);
        const long counted = frames.pump() - frames0;
        r.cpuPerSecond = (cpuSeconds(pid) - cpu0) / wall;
        if (frames.ok()) r.fps = counted / wall;
        r.changedFrames = long(pictures.size());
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

// The child of `bare`: the editor's two windows in its format (OpenGL 3.2
// core, 4 samples, depth 24), the second full screen, one 1920x1080 texture,
// a few frames cleared and swapped. Prints its VmRSS in kB.
int bareWindows() {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* editor = glfwCreateWindow(1600, 900, "bare editor", nullptr, nullptr);
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    GLFWwindow* out =
        editor && mode ? glfwCreateWindow(mode->width, mode->height, "bare output", monitor, editor) : nullptr;
    if (!out) return 1;
    glfwMakeContextCurrent(editor);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4, 128);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int i = 0; i < 30; ++i)
        for (GLFWwindow* w : {editor, out}) {
            glfwMakeContextCurrent(w);
            glClearColor(0.2f, 0.2f, 0.2f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glfwSwapBuffers(w);
            glfwPollEvents();
        }
    std::printf("%ld\n", statusKb(getpid(), "VmRSS:"));
    std::fflush(stdout);
    glfwTerminate();
    return 0;
}

long bare(const char* self) {
    std::string out;
    if (FILE* p = popen(("\"" + std::string(self) + "\" --bare-windows 2>/dev/null").c_str(), "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, p)) out += line;
        pclose(p);
    }
    return out.empty() ? -1 : std::atol(out.c_str());
}

// The `memory` mode: see the top of the file.
int memory(int argc, char** argv) {
    const int shapes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 180;
    const fs::path home = fs::temp_directory_path() / ("zb-bench-memory-" + std::to_string(getpid()));
    fs::create_directories(home / "Zobrel");
    const fs::path mapping = argc > 4 ? fs::absolute(argv[4]) : home / "large.zbm";
    if (argc <= 4) writeMapping(mapping, "image", fs::path(ZB_DATA_DIR) / "test-pattern.png", shapes);
    writeFile(home / "Zobrel" / "prefs.xml", "<prefs><currentSettingFilePath>" + mapping.string() +
                                                 "</currentSettingFilePath><fullScreenOnStartUp>0"
                                                 "</fullScreenOnStartUp></prefs>");
    Display* x = XOpenDisplay(nullptr);
    if (!x) return 1;
    std::printf("zobrel memory, %s, %.0f s of drawing\n",
                argc > 4 ? mapping.c_str() : (std::to_string(shapes) + " quads").c_str(), seconds);
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        const std::string log = (home / "editor.log").string();
        if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr)) _exit(127);
        execl(ZB_EDITOR, ZB_EDITOR, static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string title = "Zobrel: " + mapping.string();
    Window editor = 0;
    bool exited = false;
    while (!editor && !(exited = waitpid(pid, nullptr, WNOHANG) == pid) && since(start) < 600) {
        editor = findWindow(x, DefaultRootWindow(x), title.c_str());
        if (!editor) usleep(100000);
    }
    if (!editor) {
        std::printf("the title never named the mapping%s (log: %s)\n", exited ? ": the editor exited" : "",
                    (home / "editor.log").c_str());
        if (!exited) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        XCloseDisplay(x);
        return 1;
    }
    const double load = since(start);
    std::printf("loaded after %.1f s, RSS %.0f MB\n", load, statusKb(pid, "VmRSS:") / 1024.0);
    std::fflush(stdout);
    const auto drawing = Clock::now();
    for (double mark = 30; mark <= seconds + 0.01; mark += 30) {
        while (since(drawing) < mark) usleep(100000);
        std::printf("after %3.0f s of drawing: RSS %.0f MB\n", mark, statusKb(pid, "VmRSS:") / 1024.0);
        std::fflush(stdout);
    }
    std::printf("peak RSS %.0f MB\n", statusKb(pid, "VmHWM:") / 1024.0);
    const auto closing = Clock::now();
    const std::string close = std::string("\"") + ZB_CLOSE_WINDOW + "\" " + std::to_string(editor);
    if (std::system(close.c_str()) != 0) std::printf("the close request could not be sent\n");
    while (waitpid(pid, nullptr, WNOHANG) != pid && since(closing) < 600) usleep(20000);
    if (kill(pid, 0) == 0) {
        std::printf("no exit within 600 s of the close request\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    } else {
        std::printf("exit %.1f s after the close request (loading took %.1f s)\n", since(closing), load);
    }
    XCloseDisplay(x);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-windows") == 0) return bareWindows();
    if (argc > 1 && std::strcmp(argv[1], "memory") == 0) {
        if (!std::getenv("DISPLAY")) {
            std::fprintf(stderr, "bench_editor needs an X display (DISPLAY)\n");
            return 1;
        }
        return memory(argc, argv);
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4;
    const bool videoOnly = argc > 2 && std::strcmp(argv[2], "video") == 0;
    const int pairs = videoOnly && argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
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
    const fs::path still = home / "still1080.png";
    const fs::path clip720 = home / "clip720.mp4";
    const std::string ffmpeg = ZB_FFMPEG;
    auto make = [&](const std::string& args, const fs::path& file, const char* size = "1920x1080") {
        return !ffmpeg.empty() && ffmpeg.find("NOTFOUND") == std::string::npos &&
               std::system((ffmpeg + " -nostdin -loglevel error -y -f lavfi -i testsrc2=s=" + size +
                            ":r=30:d=20 " + args + " \"" + file.string() + "\" >/dev/null 2>&1")
                               .c_str()) == 0;
    };
    const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p";
    const bool haveClip = make(h264, clip) && make("-frames:v 1", still) && make(h264, clip720, "1280x720");
    if (haveClip) {
        writeMapping(home / "video1.zbm", "video", clip, 1);
        writeMapping(home / "still1.zbm", "image", still, 1);
        writeMapping(home / "video10.zbm", "video", clip720, 10);
    }

    std::printf("zobrel, one full-screen %dx%d output window, %.1f s per mapping\n", kWidth, kHeight,
                seconds);
    std::printf("%-26s %11s %8s %10s %7s %7s %8s\n", "mapping", "first frame", "fps", "CPU ms/fr", "CPU s/s",
                "RSS MB", "peak MB");
    struct Case {
        const char* name;
        const char* file;
        Clicks clicks;
    };
    std::vector<Case> cases;
    if (!videoOnly)
        cases = {{"10 quads, one image", "image10.zbm", Clicks::Nothing},
                 {"50 quads, one image", "image50.zbm", Clicks::Nothing}};
    bool failed = false;
    auto measure = [&](const Case& c) {
        const Result r = run(home, home / c.file, seconds, c.clicks);
        if (r.firstFrame < 0) {
            std::printf("%-26s no output frame%s (log: %s)\n", c.name, r.exited ? ", the editor exited" : "",
                        (home / c.file).replace_extension(".log").c_str());
            failed = true;
            return r;
        }
        std::printf("%-26s %8.0f ms %8.1f %10.1f %7.2f %7.1f %8.1f\n", c.name, r.firstFrame * 1e3, r.fps,
                    r.fps > 0 ? r.cpuPerSecond / r.fps * 1e3 : -1.0, r.cpuPerSecond, r.rssKb / 1024.0,
                    r.peakKb / 1024.0);
        if (c.clicks == Clicks::SelectAndPlay)
            std::printf("%-26s %ld different pictures in %.0f grabs%s\n", "", r.changedFrames, seconds * 5,
                        r.played ? "" : " (no editor window to click \"Play\" in)");
        return r;
    };
    for (const Case& c : cases) measure(c);
    if (haveClip) {
        // Back to back, so that whatever else loads the machine weighs on both.
        std::vector<double> fpsRatios, cpuRatios;
        for (int i = 0; i < pairs; ++i) {
            const Result s = measure({"1 quad, 1080p still", "still1.zbm", Clicks::Select});
            const Result v = measure({"1 quad, 1080p30 playing", "video1.zbm", Clicks::SelectAndPlay});
            if (s.fps <= 0 || v.fps <= 0) continue;
            fpsRatios.push_back(v.fps / s.fps);
            cpuRatios.push_back((s.cpuPerSecond / s.fps) / (v.cpuPerSecond / v.fps));
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty()      ? -1.0
                   : v.size() % 2 ? v[v.size() / 2]
                                  : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        std::printf(
            "playing clip / still picture (median of %zu): fps %.2f, still's CPU per frame / clip's %.2f\n",
            fpsRatios.size(), median(fpsRatios), median(cpuRatios));
        if (videoOnly) {
            // How soon a clip's first picture is on show, stopped as it opens.
            std::vector<double> firstFrames;
            for (int i = 0; i < pairs; ++i) {
                const Result r = measure({"10 quads, 720p stopped", "video10.zbm", Clicks::Nothing});
                if (r.firstFrame >= 0) firstFrames.push_back(r.firstFrame * 1e3);
            }
            std::printf("10 quads of a 720p clip: first frame after %.0f ms (median of %zu)\n",
                        median(firstFrames), firstFrames.size());
        }
    } else {
        std::printf("no 1080p clip (ffmpeg missing or failed): the video case is not run\n");
    }
    if (videoOnly) {
        std::error_code ignored;
        if (!failed) fs::remove_all(home, ignored);
        return 0;
    }
    // What the editor's window costs by itself: the loop draws it and the
    // output in every pass, on the same processor cores.
    for (const Case& c : cases) {
        const Result r = run(home, home / c.file, seconds, Clicks::Nothing, true);
        if (r.fps > 0)
            std::printf("editor window alone, %-19s %.1f fps, %.1f ms CPU per frame\n", c.name, r.fps,
                        r.cpuPerSecond / r.fps * 1e3);
        else
            std::printf("editor window alone, %-19s not measured\n", c.name);
    }
    const long bareKb = bare(argv[0]);
    if (bareKb > 0)
        std::printf("memory floor: the two windows and one 1920x1080 texture alone, %.1f MB resident\n",
                    bareKb / 1024.0);

    std::printf("\nfloor: bench_output 0.5 3 4 1,10,50 (the output application alone, same window)\n");
    std::fflush(stdout);
    // Its shapes say goodbye on stdout; only the figures are kept.
    const char* floor = "\"" ZB_BENCH_OUTPUT
                        "\" 0.5 3 4 1,10,50 2>/dev/null | grep -v -e '^destructor ' -e '^shape is destructed'";
    if (std::system(floor) != 0) std::printf("bench_output failed\n");
    std::error_code ignored;
    if (!failed) fs::remove_all(home, ignored);
    return 0;
}
