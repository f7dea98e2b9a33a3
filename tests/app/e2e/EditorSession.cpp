/*
 * Drives a real editor process for end to end tests: it spawns the editor (or a private Xvfb
 * server) with a private environment, sends input through xdotool and helper programs run as X
 * clients on the editor's display, and reads window attributes and pixels back directly through
 * Xlib. Nearly every check is a poll loop (within) that retries a predicate until a deadline, so a
 * slow machine only delays a case. start sets pid_, display_ and mainWindow_, and every later call
 * relies on them. The editor's output goes to log.txt under root_, which is read again in full on
 * each log query. answerDialog chains waitWindow, focus polling, key presses, waitWindowGone and
 * waitDialogOver, so input sent after it reaches the editor again.
 */
#include "EditorSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "TiedChild.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls pred until it returns true or the deadline passes, sleeping stepMs between tries. pred is
// checked at least once even with a zero limit, and a false result only becomes failure after a
// check that came after the deadline.
template <class Pred>
bool within(int seconds, Pred pred, int stepMs = 100) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (pred()) return true;
        if (Clock::now() > end) return false;
        pause(stepMs);
    }
}

// The editor and every X client of a case die with the test process.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd,
            int stdoutFd, int stderrFd) {
    tied::Program program;
    program.args = args;
    program.env = &env;
    program.cwd = cwd;
    program.out = stdoutFd;
    program.err = stderrFd;
    // Callers treat a pid that is not positive as a failed start.
    return tied::spawn(program);
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

void setEntry(std::vector<std::string>& env, const std::string& entry) {
    // The name keeps its '=', so "HOME=" matches only HOME and not a longer name such as HOMEDIR;
    // the rfind at position 0 below is a prefix test.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (auto& e : env)
        if (e.rfind(name, 0) == 0) {
            e = entry;
            return;
        }
    env.push_back(entry);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The processes the editor started (its zenity windows), ended ones that it
// has not collected yet included.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    // A parent of 0 would match the processes whose stat lists parent 0, such as the init process,
    // so killChildren must never pass it on; pid_ is -1 once the editor is reaped.
    if (parent <= 0) return children;
    // Reads the first four fields of /proc/PID/stat (pid, command in parentheses, state, parent
    // pid); entries that are not processes have no stat file and fail the read, so they are
    // skipped.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm;
        char state;
        int ppid = 0;
        if (stat >> pid >> comm >> state >> ppid && ppid == parent) children.push_back(std::stoi(pid));
    }
    return children;
}

// What must not outlive a case.
void killChildren(pid_t parent) {
    // SIGKILL without waiting: the children belong to the editor, so this process cannot reap
    // them.
    for (pid_t child : childrenOf(parent)) ::kill(child, SIGKILL);
}

// A window that went away between two calls is not an error here.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Opens a fresh display connection for each call and closes it on scope exit; display is null when
// the server cannot be reached, and callers check that first. XSetErrorHandler is process-wide, so
// it is installed again on every connection.
struct XConnection {
    explicit XConnection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
        XSetErrorHandler(ignoreXErrors);
    }
    ~XConnection() {
        if (display) XCloseDisplay(display);
    }
    Display* display;
};

}  // namespace

// Standard error is discarded; only standard output is collected, and it is copied out only when
// asked.
int run(const std::vector<std::string>& args, std::string* out) {
    tied::Program program;
    program.args = args;
    program.errFile = "/dev/null";
    std::string text;
    const int status = tied::runToEnd(program, &text);
    if (out) *out = text;
    return status;
}

int EditorSession::xclient(std::vector<std::string> args, std::string* out) const {
    // Prefixing with env DISPLAY=... makes the client talk to the editor's display even when the
    // test's own DISPLAY names another server.
    args.insert(args.begin(), {"env", "DISPLAY=" + display_});
    return run(args, out);
}

XServer::XServer() {
    int fds[2];
    // On failure pid_ stays -1 and display_ stays empty.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    tied::Program program;
    // The server writes the display number it took to its standard output.
    program.args = {"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                    "-noreset"};
    // The pipe's write end becomes the server's standard output, the fd 1 named by -displayfd.
    program.out = fds[1];
    program.errFile = "/dev/null";
    pid_ = tied::spawn(program);
    ::close(fds[1]);
    // With the parent's copy of the write end closed above, a server that dies gives end of file
    // at once instead of a wait for the poll limit.
    std::string number;
    struct pollfd ready = {fds[0], POLLIN, 0};
    char c = 0;
    // Reads one byte at a time until a newline, end of file, an error, or kWaitSeconds with no
    // data; a server that writes "1\n" gives number "1".
    while (pid_ > 0 && ::poll(&ready, 1, kWaitSeconds * 1000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    // Only a complete line counts: output without its newline leaves display_ empty, and the
    // example above gives ":1".
    if (c == '\n' && !number.empty()) display_ = ":" + number;
}

XServer::~XServer() { kill(); }

void XServer::kill() {
    // Safe to call twice: the destructor calls it again after an explicit kill and then does
    // nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Each channel is compared on its own: with tolerance 10, {10,10,10} is near black but {11,0,0} is
// not.
bool Rgb::near(Rgb o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
}

void Shot::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    // Binary PPM with a maximum of 255; each channel is written as one byte.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const Rgb& p : pixels) out.put(static_cast<char>(p.r)).put(static_cast<char>(p.g)).put(static_cast<char>(p.b));
}

EditorSession::EditorSession() {
    // mkdtemp replaces the X's in place with a unique name and creates the folder.
    std::string pattern = (fs::temp_directory_path() / "zb-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern;
    fs::create_directories(home());
    fs::create_directories(config());
    fs::create_directories(work());
}

EditorSession::~EditorSession() {
    // Children are killed before the editor: once it dies they get a new parent and
    // childrenOf(pid_) no longer finds them.
    if (pid_ > 0) {
        killChildren(pid_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!root_.empty()) {
        // Clears any immutable attribute under root_ first, since remove_all cannot delete
        // immutable files; its exit status is ignored.
        run({"chattr", "-R", "-i", root_.string()});
        // The error_code overload keeps the destructor from throwing.
        fs::remove_all(root_, ignored);
    }
}

void EditorSession::writePrefs(const std::string& mappingPath, bool fullScreen) const {
    fs::create_directories(config() / "Zobrel");
    // Overwrites the file on every call; fullScreen is stored as 1 or 0.
    std::ofstream(prefsFile(), std::ios::binary)
        << "<prefs>\n    <currentSettingFilePath>" << mappingPath
        << "</currentSettingFilePath>\n    <fullScreenOnStartUp>" << (fullScreen ? 1 : 0)
        << "</fullScreenOnStartUp>\n</prefs>\n";
}

bool EditorSession::start(const std::vector<std::string>& extraEnv, const std::string& display) {
    // An explicit display wins, then the test's DISPLAY, then empty.
    display_ = display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : display;
    // Later setEntry calls replace earlier ones, and extraEnv is applied last, so a case can
    // override any default set here.
    std::vector<std::string> env = currentEnvironment();
    setEntry(env, "HOME=" + home().string());
    setEntry(env, "XDG_CONFIG_HOME=" + config().string());
    setEntry(env, "DISPLAY=" + display_);
    // Forces Mesa's software renderer.
    setEntry(env, "LIBGL_ALWAYS_SOFTWARE=1");
    // zenity under a bare X server: no session bus, no settings daemon.
    setEntry(env, "GSETTINGS_BACKEND=memory");
    setEntry(env, "NO_AT_BRIDGE=1");
    for (const auto& e : extraEnv) setEntry(env, e);
    // A restart appends: the log holds every run of the case.
    const int logFd = ::open((root_ / "log.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // The same fd serves stdout and stderr, so both streams land in one log in the order they are
    // written.
    pid_ = spawn({ZB_EDITOR_BIN}, env, work().string(), logFd, logFd);
    ::close(logFd);
    if (pid_ <= 0) return false;
    // The window gets its title while the mapping loads, before the rest of
    // the set-up; an editor that ended before will show none.
    mainWindow_ = 0;
    // The predicate also stops once the editor has ended: running() reaps it and sets pid_ to -1,
    // which the message below uses to tell the two failures apart.
    within(kStartSeconds, [&] {
        const auto ids = windows("^Zobrel: ");
        if (!ids.empty()) mainWindow_ = ids.front();
        return mainWindow_ != 0 || !running();
    });
    if (!mainWindow_) {
        std::cerr << "start: " << (pid_ > 0 ? "no main window" : "the editor ended") << "\n";
        return false;
    }
    // Then its first frame, drawn after its first look at its input: until
    // then the window shows the black of the screen under it, and a drop
    // sent meanwhile waits for its answer as long as set-up takes.
    const bool drawn = waitShot(
        [](const Shot& s) {
            // Samples every 8th pixel on each axis, 240 x 135 = 32400 samples for a 1920 x 1080
            // window; one sample more than 10 from black on any channel counts as drawn.
            for (int y = 0; y < s.height; y += 8)
                for (int x = 0; x < s.width; x += 8)
                    if (!s.at(x, y).near(Rgb{}, 10)) return true;
            return false;
        },
        nullptr, kStartSeconds);
    if (!drawn) std::cerr << "start: the main window shows no frame\n";
    return drawn;
}

std::vector<unsigned long> EditorSession::windows(const std::string& nameRegex) const {
    std::string out;
    std::vector<unsigned long> ids;
    // A non-zero exit gives an empty list.
    if (xclient({"xdotool", "search", "--onlyvisible", "--name", nameRegex}, &out) != 0) return ids;
    std::istringstream in(out);
    unsigned long id;
    while (in >> id) ids.push_back(id);
    return ids;
}

unsigned long EditorSession::waitWindow(const std::string& nameRegex, int seconds) const {
    unsigned long found = 0;
    within(seconds, [&] {
        const auto ids = windows(nameRegex);
        if (!ids.empty()) found = ids.front();
        return found != 0;
    });
    return found;
}

bool EditorSession::waitWindowGone(unsigned long window, int seconds) const {
    // The window counts as gone once getwindowname fails for its id.
    return within(seconds, [&] { return xclient({"xdotool", "getwindowname", std::to_string(window)}) != 0; });
}

std::string EditorSession::windowName(unsigned long window) const {
    std::string out;
    xclient({"xdotool", "getwindowname", std::to_string(window)}, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

Geometry EditorSession::geometry(unsigned long window) const {
    Geometry g;
    XConnection x(display_);
    if (!x.display) return g;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x.display, window, &a)) return g;
    Window child;
    // Window attributes give a position relative to the parent, so the origin is translated to
    // root coordinates; waitDialogOver compares the dialog and the main window there.
    XTranslateCoordinates(x.display, window, DefaultRootWindow(x.display), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    return g;
}

void EditorSession::click(int x, int y, unsigned long window) const {
    // 0 means the main window.
    const std::string w = std::to_string(window ? window : mainWindow_);
    xclient({"xdotool", "mousemove", "--window", w, std::to_string(x), std::to_string(y)});
    pause(150);  // the move reaches the program before the press
    xclient({"xdotool", "click", "1"});
    pause(150);
}

void EditorSession::drag(int fromX, int fromY, int toX, int toY) const {
    const std::string w = std::to_string(mainWindow_);
    xclient({"xdotool", "mousemove", "--window", w, std::to_string(fromX), std::to_string(fromY)});
    pause(150);
    xclient({"xdotool", "mousedown", "1"});
    pause(150);
    // Moves in five even steps with integer division: from (100,100) to (200,150) it passes
    // (120,110), (140,120), (160,130), (180,140), (200,150).
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
        xclient({"xdotool", "mousemove", "--window", w, std::to_string(fromX + (toX - fromX) * i / steps),
             std::to_string(fromY + (toY - fromY) * i / steps)});
        pause(80);
    }
    pause(150);
    // The release comes after the last move, so it lands on the target.
    xclient({"xdotool", "mouseup", "1"});
    pause(150);
}

void EditorSession::key(const std::string& keys, unsigned long window) const {
    // --sync waits until the focus has actually changed before the keys are sent.
    xclient({"xdotool", "windowfocus", "--sync", std::to_string(window ? window : mainWindow_)});
    xclient({"xdotool", "key", "--clearmodifiers", keys});
    pause(100);
}

void EditorSession::focus(unsigned long window) const {
    xclient({"xdotool", "windowfocus", "--sync", std::to_string(window ? window : mainWindow_)});
}

void EditorSession::type(const std::string& text, unsigned long window) const {
    // Unlike key and focus, a window of 0 is passed on as it is, not replaced by the main window.
    xclient({"xdotool", "windowfocus", "--sync", std::to_string(window)});
    xclient({"xdotool", "type", "--delay", "10", text});
}

void EditorSession::closeRequest(unsigned long window) const {
    xclient({ZB_CLOSE_WINDOW_BIN, std::to_string(window)});
}

bool EditorSession::dropFiles(const std::vector<std::string>& paths, int x, int y) const {
    // Success is the helper's exit status 0; the paths follow the window id in order.
    std::vector<std::string> args = {ZB_DROP_FILES_BIN, "--at", std::to_string(x), std::to_string(y),
                                     std::to_string(mainWindow_)};
    args.insert(args.end(), paths.begin(), paths.end());
    return xclient(args) == 0;
}

std::string EditorSession::badDrag(const std::string& mode) const {
    std::string out;
    if (xclient({ZB_BAD_DRAG_BIN, mode, std::to_string(mainWindow_)}, &out) != 0) return "";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

Shot EditorSession::grab(unsigned long window) const {
    Shot shot;
    XConnection x(display_);
    if (!x.display) return shot;
    const Window w = window ? window : mainWindow_;
    XWindowAttributes a;
    // XGetImage needs a viewable window, so an unmapped one gives an empty Shot at once.
    if (!XGetWindowAttributes(x.display, w, &a) || a.map_state != IsViewable) return shot;
    XImage* image = XGetImage(x.display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = a.width;
    shot.height = a.height;
    // The product is taken in size_t so a large window cannot overflow int.
    shot.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int py = 0; py < a.height; ++py)
        for (int px = 0; px < a.width; ++px) {
            const unsigned long p = XGetPixel(image, px, py);
            // Red comes from bits 16 to 23, green from 8 to 15, blue from 0 to 7: pixel 0x336699
            // gives {51, 102, 153}.
            shot.pixels[static_cast<std::size_t>(py) * a.width + px] = {static_cast<int>((p >> 16) & 0xFF),
                                                                        static_cast<int>((p >> 8) & 0xFF),
                                                                        static_cast<int>(p & 0xFF)};
        }
    XDestroyImage(image);
    return shot;
}

bool EditorSession::waitShot(const std::function<bool(const Shot&)>& ok, Shot* last, int seconds,
                             unsigned long window) const {
    Shot shot;
    // Grabs every 200 ms; an empty grab never satisfies the predicate.
    const bool held = within(
        seconds,
        [&] {
            shot = grab(window);
            return !shot.empty() && ok(shot);
        },
        200);
    // The last grab is handed out even on a timeout, so a failing case can save it.
    if (last) *last = std::move(shot);
    return held;
}

std::string EditorSession::log() const { return readAll(root_ / "log.txt"); }

bool EditorSession::waitLog(const std::string& text, int seconds) const {
    return within(seconds, [&] { return log().find(text) != std::string::npos; });
}

// mark_ is a byte offset into the whole log, which spans every run of the case.
void EditorSession::markLog() { mark_ = log().size(); }

bool EditorSession::waitLogAfterMark(const std::string& text, int seconds) const {
    return within(seconds, [&] {
        const std::string all = log();
        // Only text that starts at or after the mark counts; text that straddles the mark is not
        // found.
        return all.size() > mark_ && all.find(text, mark_) != std::string::npos;
    });
}

std::size_t EditorSession::countInLog(const std::string& text) const {
    const std::string all = log();
    std::size_t n = 0;
    // Counts matches that do not overlap: "aa" in "aaaa" counts 2.
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
    return n;
}

bool EditorSession::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG returns 0 while the editor runs; otherwise the call reaps it.
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    // A death by signal gives -1.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // After the reap pid_ is -1, so later signal and kill calls never reach a pid the system has
    // reused.
    pid_ = -1;
    return false;
}

bool EditorSession::signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }

int EditorSession::waitExit(int seconds) {
    // running() stores the exit status in status_ when it reaps the editor.
    if (within(seconds, [&] { return !running(); })) return status_;
    // Children are killed first for the same reason as in the destructor.
    killChildren(pid_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

bool EditorSession::answerDialog(const std::string& nameRegex, const std::string& text, const std::string& key,
                                 const std::string& before) const {
    // A busy machine can take long to start zenity and GTK.
    const unsigned long dialog = waitWindow(nameRegex, 90);
    if (!dialog) return false;
    const std::string id = std::to_string(dialog);
    // Keys go to the dialog only once it holds the keyboard focus; without a
    // window manager nobody else gives it.
    auto focused = [&] {
        std::string out;
        if (xclient({"xdotool", "windowfocus", "--sync", id}) != 0) return false;
        // getwindowfocus prints a decimal id; the "0" prefix keeps stoul from throwing on empty
        // output, and "0" + "123\n" still reads as 123.
        return xclient({"xdotool", "getwindowfocus"}, &out) == 0 && std::stoul("0" + out) == dialog;
    };
    // Focuses again every 200 ms until the dialog holds the focus.
    if (!within(kWaitSeconds, focused, 200)) return false;
    // The dialog is the editor's only child now (it waits for it).
    const std::vector<pid_t> shownBy = childrenOf(pid_);
    if (!before.empty()) xclient({"xdotool", "key", "--clearmodifiers", before});
    if (!text.empty()) xclient({"xdotool", "type", "--delay", "10", text});
    // Position and pixels are captured before the closing key, since a closed window can no longer
    // be grabbed.
    const Geometry where = geometry(dialog);
    const Shot picture = grab(dialog);
    xclient({"xdotool", "key", "--clearmodifiers", key});
    // GTK's completion popup can swallow the first Return, and a loaded
    // machine is slow to act on it; press again only while this very
    // dialog is still there and has the focus.
    bool gone = false;
    // Up to six waits of 3 s, then a last one of 10 s: about 28 s after the first key at most.
    for (int attempt = 0; attempt < 6 && !gone; ++attempt) {
        gone = waitWindowGone(dialog, 3);
        // Pressing again only while this dialog still has the focus keeps a stray Return from
        // reaching the main window.
        if (!gone && focused()) xclient({"xdotool", "key", "--clearmodifiers", key});
    }
    if (!gone && !waitWindowGone(dialog, 10)) {
        std::cerr << "answerDialog: the dialog " << nameRegex << " is still there\n";
        return false;
    }
    return waitDialogOver(shownBy, where, picture);
}

bool EditorSession::waitDialogOver(const std::vector<pid_t>& shownBy, const Geometry& where,
                                   const Shot& picture) const {
    const auto showedIt = [&](pid_t child) {
        return std::find(shownBy.begin(), shownBy.end(), child) != shownBy.end();
    };
    // Collected once none of the recorded pids is still a child; childrenOf lists unreaped
    // children too, so this waits for the editor's reap.
    const auto collected = [&] {
        for (pid_t child : childrenOf(pid_))
            if (showedIt(child)) return false;
        return true;
    };
    if (!within(kWaitSeconds, collected)) {
        std::cerr << "answerDialog: the editor did not collect the zenity of its dialog\n";
        return false;
    }
    // The part of the main window that the dialog covered, in root
    // coordinates.
    const Geometry main = geometry(mainWindow_);
    // The overlap of dialog and main window in root coordinates: a 400 x 200 dialog at (800,400)
    // over a main window at (0,0) gives 800 to 1200 across and 400 to 600 down.
    const int left = std::max(where.x, main.x), top = std::max(where.y, main.y);
    const int right = std::min(where.x + picture.width, main.x + main.width);
    const int bottom = std::min(where.y + picture.height, main.y + main.height);
    // With no overlap or no picture there is nothing to wait for.
    if (picture.empty() || right <= left || bottom <= top) return true;
    const auto drawnAgain = [&] {
        // A child not in shownBy is a newer dialog.
        for (pid_t child : childrenOf(pid_))
            if (!showedIt(child)) return true;  // its next dialog: no frame before that one is answered
        const Shot now = grab();
        if (now.empty()) return true;  // the main window is gone: the editor is ending
        long same = 0, all = 0;
        // Samples every second pixel, clipped to the current grab in case the main window has
        // shrunk.
        for (int y = top; y < std::min(bottom, main.y + now.height); y += 2)
            for (int x = left; x < std::min(right, main.x + now.width); x += 2) {
                const Rgb a = now.at(x - main.x, y - main.y), b = picture.at(x - where.x, y - where.y);
                ++all;
                if (a.r == b.r && a.g == b.g && a.b == b.b) ++same;
            }
        // Drawn again once fewer than half of the samples still equal the dialog's pixels exactly:
        // a 100 x 50 overlap gives 1250 samples and finishes when fewer than 625 match.
        return same * 2 < all;
    };
    if (within(kWaitSeconds, drawnAgain, 200)) return true;
    std::cerr << "answerDialog: the main window still shows the dialog where it was\n";
    return false;
}

}  // namespace e2e
