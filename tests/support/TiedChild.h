// Child processes that die with their test. Every process a test forks or
// starts goes through here: a test that crashes, stops at a failed ASSERT or
// is killed at CTest's timeout leaves none of them running. (One left
// behind keeps CTest's output pipe open, and CTest waits for the pipe as
// long as for the test.)
//
// The child asks for SIGKILL on its parent's death (PR_SET_PDEATHSIG) right
// after fork, then checks that the parent is still the one that forked it:
// a parent that died before the request would never send the signal.
//
// Linux clears the request when the process changes its user or group
// (setuid, setgid): a tied child switches with becomeUser, which asks again.
//
// The signal comes when the *thread* that forked ends, not the whole test
// process: fork from the test's own thread, or from a thread that waits for
// the child before it ends (as runToEnd does).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tied {

// In the child, right after fork(): dies when `parent` does, or at once if
// it already has.
inline void dieWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
}

// In a tied child: switches to `group` and `user`, then asks again to die
// with the parent, as the switch cleared that. A parent that died meanwhile
// is seen by the same check as after fork. False when a switch fails.
inline bool becomeUser(uid_t user, gid_t group) {
    const pid_t parent = ::getppid();
    if (::setgid(group) != 0 || ::setuid(user) != 0) return false;
    dieWithParent(parent);
    return true;
}

// fork() whose child is killed when the forking thread ends; -1 when fork fails.
inline pid_t fork() {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) dieWithParent(parent);
    return child;
}

// A program to start: its arguments, environment, standard streams and folder.
struct Program {
    std::vector<std::string> args;  // args[0] is looked up in PATH when it has no '/'
    const std::vector<std::string>* env = nullptr;  // nullptr: the test's own
    int in = -1, out = -1, err = -1;                 // descriptors it gets; -1: the test's own
    std::string outFile, errFile;                    // or files it writes to (created, emptied)
    std::string cwd;                                 // empty: the test's
};

// Starts the program in a tied child; its pid, -1 when fork fails. A program
// that cannot be started exits with 127.
inline pid_t spawn(const Program& p) {
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a child of a threaded process.
    std::vector<char*> argv, envp;
    for (const std::string& a : p.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (p.env) {
        for (const std::string& e : *p.env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    char* const* const env = p.env ? envp.data() : environ;
    const pid_t child = tied::fork();
    if (child != 0) return child;
    const auto give = [](int fd, int target) {
        if (fd < 0) return true;
        if (fd == target) return ::fcntl(fd, F_SETFD, 0) == 0;  // dup2 would leave close-on-exec set
        return ::dup2(fd, target) == target;
    };
    const auto openTo = [](const std::string& file, int target) {
        if (file.empty()) return true;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        return fd >= 0 && (fd == target || (::dup2(fd, target) == target && ::close(fd) == 0));
    };
    if (!give(p.in, STDIN_FILENO) || !give(p.out, STDOUT_FILENO) || !give(p.err, STDERR_FILENO) ||
        !openTo(p.outFile, STDOUT_FILENO) || !openTo(p.errFile, STDERR_FILENO) ||
        (!p.cwd.empty() && ::chdir(p.cwd.c_str()) != 0))
        ::_exit(127);
    ::execvpe(argv[0], argv.data(), env);
    ::_exit(127);
}

// The exit status of a wait status; -1 for a process killed by a signal.
inline int exitStatus(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

// Runs the program to its end; its exit status (127: it could not start; -1:
// fork failed or a signal ended it). With `out`, its standard output is
// read into it.
inline int runToEnd(Program p, std::string* out = nullptr) {
    int fds[2] = {-1, -1};
    if (out && ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    if (out) p.out = fds[1];
    const pid_t pid = spawn(p);
    if (out) {
        ::close(fds[1]);
        out->clear();
        char chunk[4096];
        ssize_t n;
        while (pid > 0 && (n = ::read(fds[0], chunk, sizeof chunk)) > 0) out->append(chunk, size_t(n));
        ::close(fds[0]);
    }
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return exitStatus(status);
}

inline int runToEnd(const std::vector<std::string>& args, std::string* out = nullptr) {
    Program p;
    p.args = args;
    return runToEnd(p, out);
}

// A shell command line run to its end, as std::system would; its exit status.
inline int shell(const std::string& command, std::string* out = nullptr) {
    return runToEnd({"/bin/sh", "-c", command}, out);
}

}  // namespace tied
