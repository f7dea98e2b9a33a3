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

struct ZenityRun {
    int spawnError = 0;   // 0 once zenity was started
    int exitStatus = -1;  // 0 = OK or Yes, 1 = Cancel, No or closed
    std::string output;   // standard output, one trailing newline removed
    std::string errors;   // standard error, also passed on to ours
    std::string stopped;  // the stop request that ended zenity, if one did
};

// How often a dialog looks for a stop request while zenity shows.
constexpr int kStopCheckMs = 200;

// Reads both pipes to their ends, whichever zenity writes first, so that
// neither can fill up and block it. A request to stop ends zenity (`pid`):
// nobody is there to answer any more.
void readBoth(int out, int err, pid_t pid, ZenityRun& run) {
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {&run.output, &run.errors};
    char chunk[4096];
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (run.stopped.empty()) {
            run.stopped = stopRequest();
            if (!run.stopped.empty()) ::kill(pid, SIGTERM);
        }
        if (::poll(fds, 2, kStopCheckMs) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                continue;
            }
            into[i]->append(chunk, static_cast<std::size_t>(n));
        }
    }
    for (const auto& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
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

    // Reading to the end before waiting keeps a long answer from filling a
    // pipe and blocking zenity.
    readBoth(out[0], err[0], pid, run);
    if (!run.errors.empty()) {
        [[maybe_unused]] ssize_t passed = ::write(STDERR_FILENO, run.errors.data(), run.errors.size());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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
