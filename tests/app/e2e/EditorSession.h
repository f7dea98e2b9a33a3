// One run of the real editor binary under the test X server, for the end to
// end tests: a private HOME and XDG_CONFIG_HOME, its log captured, driven
// with xdotool like a user, its windows read back from the X server.
//
// Every wait has a generous limit so that a hung editor fails the case
// instead of blocking the suite; nothing is asserted about how fast anything
// happens.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// How long a wait for the editor gives it. The editor is a sanitizer build
// drawn by Mesa's software renderer, run beside the other tests: on a
// machine with every core busy its first frame alone can take tens of
// seconds. Only a stuck editor should reach this.
constexpr int kWaitSeconds = 90;
// How long a start gives the editor for its main window and its first frame:
// with a busy process per core and several editors starting beside, the
// first frame came more than 90 s after the window.
constexpr int kStartSeconds = 300;

// Runs a program to its end; gives its exit status (-1 if it could not run)
// and, if asked, its standard output.
int run(const std::vector<std::string>& args, std::string* out = nullptr);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(Rgb o, int tolerance = 24) const;
};

// A window's pixels as the X server shows them.
struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
    // Writes a PPM (for looking at a failure).
    void save(const std::string& path) const;
};

// An X server of the case's own (Xvfb, 1920 x 1080), for a case that takes
// the display away from the editor; killed when it goes, with the test, or by
// kill().
class XServer {
public:
    XServer();  // waits until the server is up; display() is empty if it failed
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }
    // Ends the server at once (SIGKILL), as a crash would, and waits for it.
    void kill();

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class EditorSession {
public:
    EditorSession();   // makes the private folders
    ~EditorSession();  // kills what is still running, removes the folders

    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path config() const { return root_ / "config"; }
    std::filesystem::path work() const { return root_ / "work"; }  // the editor's working folder
    std::filesystem::path prefsFile() const { return config() / "Zobrel" / "prefs.xml"; }
    // Writes prefs.xml naming the mapping, so that the editor opens it.
    void writePrefs(const std::string& mappingPath, bool fullScreen = false) const;

    // Starts the editor (extra NAME=value entries go into its environment)
    // on `display` (DISPLAY when empty) and waits for its main window and
    // the window's first frame. False when no main window appeared or it
    // showed no frame.
    bool start(const std::vector<std::string>& extraEnv = {}, const std::string& display = "");
    // The main window's X id (0 before start).
    unsigned long mainWindow() const { return mainWindow_; }

    // Window ids whose name matches the regular expression (xdotool's).
    std::vector<unsigned long> windows(const std::string& nameRegex) const;
    // Waits until a window matching the name appears; 0 if none did.
    unsigned long waitWindow(const std::string& nameRegex, int seconds = kWaitSeconds) const;
    bool waitWindowGone(unsigned long window, int seconds = kWaitSeconds) const;
    std::string windowName(unsigned long window) const;
    Geometry geometry(unsigned long window) const;

    // Input, at positions inside the main window unless a window is given.
    void click(int x, int y, unsigned long window = 0) const;
    void drag(int fromX, int fromY, int toX, int toY) const;
    // xdotool key names ("ctrl+s", "Escape", "Right") to the focused window,
    // after focusing `window` (the main window when 0).
    void key(const std::string& keys, unsigned long window = 0) const;
    void type(const std::string& text, unsigned long window) const;
    // Gives the window the keyboard focus (the main window when 0). Without
    // a window manager nobody gives it back after a dialog, and Dear ImGui
    // reads the mouse only in a focused window.
    void focus(unsigned long window = 0) const;
    // What a window manager's close button sends.
    void closeRequest(unsigned long window) const;
    // Files dropped onto the main window at (x, y) through XDND.
    bool dropFiles(const std::vector<std::string>& paths, int x, int y) const;
    // A drag source that misbehaves over the main window (zb-bad-drag MODE:
    // its window gone, or never there, before the editor answers it); the
    // source's window id ("0x...") that the editor's failed requests name,
    // empty if the helper failed.
    std::string badDrag(const std::string& mode) const;

    Shot grab(unsigned long window = 0) const;
    // Grabs until the predicate holds; the last grab is left in `last`.
    bool waitShot(const std::function<bool(const Shot&)>& ok, Shot* last = nullptr, int seconds = kWaitSeconds,
                  unsigned long window = 0) const;

    std::string log() const;
    // Waits until the log holds the text (anywhere).
    bool waitLog(const std::string& text, int seconds = kWaitSeconds) const;
    // Log lines logged from now on are what a following waitLogAfterMark sees.
    void markLog();
    bool waitLogAfterMark(const std::string& text, int seconds = kWaitSeconds) const;
    std::size_t countInLog(const std::string& text) const;

    bool running();
    // Sends the editor a signal, as `kill` would; false when none is running.
    bool signal(int number) const;
    // Waits for the editor to end; its exit status, or -1 (killed, or still
    // running after the wait, then killed).
    int waitExit(int seconds = kWaitSeconds);

    // Answers a dialog: waits for the window, focuses it, presses `before`
    // (if any), types the text, then presses the key. A save dialog's name
    // field takes "ctrl+a" before a new name; an open dialog needs "ctrl+l"
    // (its location field) before a typed path. Returns once the editor is
    // back from the dialog (see waitDialogOver): input sent before that
    // would be thrown away as made during the dialog, and a grab would show
    // the dialog's pixels.
    bool answerDialog(const std::string& nameRegex, const std::string& text, const std::string& key = "Return",
                      const std::string& before = "ctrl+a") const;

private:
    // After a dialog's window went away: waits until the editor has
    // collected the zenity that showed it (`shownBy`, its children then;
    // from then on it takes input again) and has drawn the part of the main
    // window that the dialog (at `where`, looking like `picture`) covered,
    // unless it opened another dialog first or its window is gone. The X
    // server leaves a window without background as the covering window
    // left it until its program draws again.
    bool waitDialogOver(const std::vector<pid_t>& shownBy, const Geometry& where, const Shot& picture) const;

    // Runs an X client (xdotool, the helpers) on the editor's display.
    int xclient(std::vector<std::string> args, std::string* out = nullptr) const;

    std::filesystem::path root_;
    std::string display_;
    pid_t pid_ = -1;
    unsigned long mainWindow_ = 0;
    std::size_t mark_ = 0;
    int status_ = -1;
};

}  // namespace e2e
