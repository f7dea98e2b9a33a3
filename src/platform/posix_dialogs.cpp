// POSIX backend of the dialogs and the message box in platform.h, over zenity.
//
// zenity is always started with an argument list, never through a shell, so
// no path or message text can be taken for shell syntax. Each call waits for
// zenity to exit, which is what makes the dialogs modal for the caller; what
// the user typed or clicked into the program's windows meanwhile is thrown
// away once zenity is gone, as a modal dialog promises.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ofAppGLFWWindow.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

extern char** environ;

namespace {

// The display text is what the Windows dialog shows; the pattern matches the
// extension in any letter case, as Windows does.
const char* const kMappingFilter = "--file-filter=ZBM File(*.zbm) | *.[zZ][bB][mM]";
const char* const kAllFilter = "--file-filter=All File(*.*) | *";
const char* const kInstallHint = "zenity is not installed; install the zenity package to see dialogs";

// What is kept of zenity's standard error, passed on to ours and searched for
// why it showed nothing: GTK says that in its first lines, and a zenity that
// writes there without end must not fill our log.
constexpr std::size_t kKeptErrors = 64 * 1024;
// How often, in milliseconds, the reading looks whether zenity has exited
// while a pipe of it stays open.
constexpr int kExitCheckMs = 50;
// The most read from each pipe once zenity is gone: more than a full pipe
// holds, and an end should a process it left behind go on writing.
constexpr std::size_t kLastReadLimit = 1024 * 1024;

struct ZenityRun {
    int spawnError = 0;             // 0 once zenity was started
    int exitStatus = -1;            // 0 = OK or Yes, 1 = Cancel, No or closed
    std::string output;             // standard output, one trailing newline removed
    std::string errors;             // the start of standard error, also passed on to ours
    std::size_t errorsDropped = 0;  // bytes of standard error beyond that start
    std::string stopped;            // the stop request that ended zenity, if one did
};

// One pipe of zenity and where its bytes go: all of them, or the first `keep`.
struct Stream {
    int fd;
    std::string& into;
    std::size_t keep;
    std::size_t dropped = 0;
};

// Reads what one read gives; false at the pipe's end or on a failure, true
// when it gave bytes, or nothing yet from a pipe that does not wait.
bool readSome(Stream& s, std::size_t& got) {
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(s.fd, chunk, sizeof chunk)) < 0 && errno == EINTR) {
    }
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n < 0) return errno == EAGAIN;
    if (n == 0) return false;
    const std::size_t room = s.into.size() < s.keep ? s.keep - s.into.size() : 0;
    s.into.append(chunk, std::min(got, room));
    s.dropped += got - std::min(got, room);
    return true;
}

// Reads both pipes, whichever zenity writes first, so that neither can fill
// up and block it, until zenity has exited; its wait status. Their ends are
// not waited for: a process zenity started (a session bus it launches on
// demand) may hold them open long after zenity is gone. What they hold
// then is still read, without waiting for more. A request to stop ends
// zenity: nobody is there to answer any more.
int readUntilExit(pid_t pid, int out, int err, ZenityRun& run) {
    Stream streams[2] = {{out, run.output, std::string::npos}, {err, run.errors, kKeptErrors}};
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int status = 0;
    bool exited = false;
    while (!exited && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        if (run.stopped.empty()) {
            run.stopped = stopRequest();
            if (!run.stopped.empty()) ::kill(pid, SIGTERM);
        }
        const int ready = ::poll(fds, 2, kExitCheckMs);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2 && ready > 0; ++i) {
            std::size_t got = 0;
            if (fds[i].fd < 0 || !fds[i].revents || readSome(streams[i], got)) continue;
            ::close(fds[i].fd);
            fds[i].fd = -1;
        }
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        // ECHILD: it was reaped elsewhere (SIGCHLD ignored), so it is gone too.
        exited = waited == pid || (waited < 0 && errno != EINTR);
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0) continue;
        ::fcntl(fds[i].fd, F_SETFL, ::fcntl(fds[i].fd, F_GETFL) | O_NONBLOCK);
        std::size_t got = 0, total = 0;
        while (total < kLastReadLimit && readSome(streams[i], got) && got > 0) total += got;
        ::close(fds[i].fd);
    }
    run.errorsDropped = streams[1].dropped;
    if (!exited)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    return status;
}

ZenityRun runZenity(const std::vector<std::string>& args) {
    ZenityRun run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("zenity"));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.spawnError = errno;
        return run;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        run.spawnError = errno;
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    run.spawnError = ::posix_spawnp(&pid, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (run.spawnError != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }

    const int status = readUntilExit(pid, out[0], err[0], run);
    std::string passOn = run.errors;
    if (run.errorsDropped > 0)
        passOn += "\n[zenity wrote " + std::to_string(run.errorsDropped) +
                  " more bytes to its standard error, not shown]\n";
    if (!passOn.empty()) {
        [[maybe_unused]] ssize_t passed = ::write(STDERR_FILENO, passOn.data(), passOn.size());
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ofAppGLFWWindow::discardInputMadeMeanwhile();
    if (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run;
}

// Why zenity showed nothing, for the log; empty when it did show its window
// (and then exit status 1 is a cancel). zenity also exits 1 when GTK cannot
// open a window at all (no display, or one that refuses it); only what GTK
// printed tells that apart.
std::string failureOf(const ZenityRun& run) {
    if (run.spawnError == ENOENT) return kInstallHint;
    if (run.spawnError != 0) return std::string("cannot start zenity: ") + std::strerror(run.spawnError);
    if (!run.stopped.empty()) return "closed unanswered: the program was asked to stop (" + run.stopped + ")";
    if (run.exitStatus != 0 && run.exitStatus != 1)
        return "zenity failed with exit status " + std::to_string(run.exitStatus);
    const std::size_t at = run.errors.find("cannot open display");
    if (at != std::string::npos)
        return "zenity cannot open its window: " + run.errors.substr(at, run.errors.find('\n', at) - at);
    return {};
}

bool shown(const ZenityRun& run) { return failureOf(run).empty(); }

// True when zenity gave an answer (OK/Yes); false for a cancel, and for a
// failure, which is logged so the user is not left wondering why no dialog
// appeared.
bool answered(const ZenityRun& run, const char* what) {
    const std::string why = failureOf(run);
    if (!why.empty()) {
        ofLogError() << what << ": " << why;
        return false;
    }
    return run.exitStatus == 0;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ofFileDialogResult openMappingDialog(std::string title, std::string defaultPath) {
    std::string start;
    if (!defaultPath.empty()) {
        start = ofToDataPath(defaultPath, true);
        // zenity opens inside a folder only when the name ends in a slash;
        // otherwise it would select the folder in its parent.
        if (isFolder(start) && start.back() != '/') start += '/';
    }
    for (;;) {
        std::vector<std::string> args = {"--file-selection", "--title=" + title, kMappingFilter, kAllFilter};
        if (!start.empty()) args.push_back("--filename=" + start);
        ZenityRun run = runZenity(args);
        if (!answered(run, "open dialog") || run.output.empty()) return {};
        if (exists(run.output)) return platform_detail::dialogResult(run.output);

        // A typed name is returned whether or not it exists; only existing
        // files may be opened, so say so and ask again from the same place.
        ZenityRun notFound =
            runZenity({"--error", "--title=File not found", "--no-markup",
                       "--text=" + run.output + "\nFile not found.\nCheck the file name and try again."});
        if (!shown(notFound)) return {};
        start = run.output;
    }
}

ofFileDialogResult saveMappingDialog(std::string defaultName, std::string /*message*/) {
    using namespace platform_detail;
    // The same limit as the Windows dialog's buffer, so that both offer the
    // same name.
    std::u16string wide = fromUtf8(defaultName);
    if (wide.size() >= kDialogPathUnits) defaultName = toUtf8(clampUtf16(wide, kDialogPathUnits - 1));

    for (;;) {
        std::vector<std::string> args = {"--file-selection", "--save", "--title=Select Output File",
                                         kMappingFilter, kAllFilter};
        if (!defaultName.empty()) args.push_back("--filename=" + defaultName);
        ZenityRun run = runZenity(args);
        if (!answered(run, "save dialog") || run.output.empty()) return {};

        std::string path = run.output;
        const std::string name = ofFilePath::getFileName(path, false);
        if (!name.empty() && name.find('.') == std::string::npos) path += ".zbm";
        // Asked here rather than by zenity: zenity checks the name before the
        // extension is added, so it could miss the file being replaced.
        if (!exists(path)) return platform_detail::dialogResult(path);
        ZenityRun confirm = runZenity({"--question", "--title=Confirm Save As", "--no-markup",
                                       "--text=" + ofFilePath::getFileName(path, false) +
                                           " already exists.\nDo you want to replace it?"});
        if (answered(confirm, "save dialog")) return platform_detail::dialogResult(path);
        if (!shown(confirm)) return {};
        defaultName = path;
    }
}

void alert(std::string text) {
    ofLogNotice() << "alert:" << text;
    const std::string why = failureOf(runZenity({"--info", "--title=alert", "--no-markup", "--text=" + text}));
    if (!why.empty()) ofLogError() << "alert: " << why << ". The message was: " << text;
}

UnsavedAnswer askToSaveChanges(std::string text) {
    // zenity prints an extra button's label as given, mnemonic mark included
    // (Alt+D picks it).
    const std::string discard = "_Discard";
    ZenityRun run = runZenity({"--question", "--title=Unsaved changes", "--no-markup", "--text=" + text,
                               "--ok-label=Save", "--cancel-label=Cancel", "--extra-button=" + discard});
    if (answered(run, "unsaved changes")) return UnsavedAnswer::Save;
    if (!shown(run)) return UnsavedAnswer::NotAsked;
    if (run.output == discard || run.output == discard.substr(1)) return UnsavedAnswer::Discard;
    return UnsavedAnswer::Cancel;
}
