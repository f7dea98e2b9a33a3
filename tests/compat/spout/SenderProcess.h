// Runs zb-spout-sender in a child process for the spout tests, and the
// bounded waits that go with it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SpoutShm.h"
#include "TiedChild.h"

// Polls until pred() holds or the deadline passes; returns pred()'s last value.
// The default deadline is one that only a stuck program reaches.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline bool isListed(const std::string& name) {
    const std::vector<spoutshm::SenderInfo> senders = spoutshm::listSenders();
    return std::any_of(senders.begin(), senders.end(), [&](const spoutshm::SenderInfo& s) { return s.name == name; });
}

// A name no other test process uses at the same time.
inline std::string uniqueName(const std::string& what) {
    static int counter = 0;
    return "zb-test " + what + " " + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

class SenderProcess {
public:
    // Starts the tool with these arguments (its stdout discarded; its stderr
    // into the file errorPath when given).
    // It dies with the test process.
    explicit SenderProcess(const std::vector<std::string>& args, const std::string& errorPath = {}) {
        tied::Program program;
        program.args = {ZB_SPOUT_SENDER};
        program.args.insert(program.args.end(), args.begin(), args.end());
        program.outFile = "/dev/null";
        program.errFile = errorPath;
        pid_ = tied::spawn(program);
    }
    // Starts `--name name --size WxH` plus extra arguments, and waits until it is listed.
    static SenderProcess started(const std::string& name, const std::string& size,
                                 std::vector<std::string> extra = {}, const std::string& errorPath = {}) {
        std::vector<std::string> args{"--name", name, "--size", size};
        args.insert(args.end(), extra.begin(), extra.end());
        SenderProcess p(args, errorPath);
        p.listed_ = p.pid_ > 0 && waitFor([&] { return isListed(name) || !p.running(); }) && p.running();
        return p;
    }
    SenderProcess(SenderProcess&& o) noexcept : pid_(o.pid_), status_(o.status_), listed_(o.listed_) { o.pid_ = -1; }
    ~SenderProcess() { stop(SIGTERM); }

    pid_t pid() const { return pid_; }
    bool listed() const { return listed_; }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        status_ = status;
        pid_ = -1;
        return false;
    }

    // Signals the child and reaps it (SIGKILL after 30 s); its wait status.
    int stop(int sig) {
        if (!running()) return status_;
        kill(pid_, sig);
        if (!waitFor([&] { return !running(); }))
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status_, 0);
                pid_ = -1;
            }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    bool listed_ = false;
};
