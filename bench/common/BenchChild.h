// Measuring one piece of work in a child process of its own: its wall time,
// and its peak resident size (getrusage's ru_maxrss of the child), which is
// then the work's alone. An empty child gives the floor to print figures
// above. Fork before anything starts threads (GStreamer, a GL driver).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace bench {

struct ChildFigures {
    double peakMb = 0, ms = 0;
    bool succeeded = false;  // what `work` returned
};

inline double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline ChildFigures inChild(const std::function<bool()>& work) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return {};
    std::fflush(stdout);  // or the child prints it again
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        const double start = monotonicMs();
        const bool succeeded = work();
        const double ms = monotonicMs() - start;
        [[maybe_unused]] ssize_t n = ::write(pipeFd[1], &ms, sizeof ms);
        ::_exit(succeeded ? 0 : 1);
    }
    ::close(pipeFd[1]);
    ChildFigures f;
    [[maybe_unused]] ssize_t n = ::read(pipeFd[0], &f.ms, sizeof f.ms);
    ::close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    f.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    f.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

}  // namespace bench
