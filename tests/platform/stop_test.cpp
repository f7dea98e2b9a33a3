// Requests to stop from outside: the signal is only noted, the process runs
// on, and stopRequest names the first one; a signal that was ignored from the
// start (nohup) stays ignored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TiedChild.h"
#include "platform/platform.h"

namespace {

TEST(StopRequests, ASignalIsNotedAndTheProcessRunsOn) {
    const struct {
        const char* name;
        bool hangUpIgnored;  // as nohup starts a program
        std::vector<int> signals;
        const char* request;
    } cases[] = {
        {"SIGTERM", false, {SIGTERM}, "SIGTERM"},
        {"SIGHUP", false, {SIGHUP}, "SIGHUP"},
        {"the first of two", false, {SIGHUP, SIGTERM, SIGHUP}, "SIGHUP"},
        {"SIGHUP under nohup", true, {SIGHUP}, ""},
        {"SIGTERM under nohup", true, {SIGHUP, SIGTERM}, "SIGTERM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each in a process of its own: the request, once made, stays.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = tied::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            if (c.hangUpIgnored) ::signal(SIGHUP, SIG_IGN);
            const std::string before = stopRequest();
            watchStopRequests();
            for (const int number : c.signals) ::raise(number);
            const std::string text = before + "|" + stopRequest();
            ::_exit(::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
        }
        ::close(fds[1]);
        std::string text;
        char chunk[64];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by a signal, or failed to write";
        EXPECT_EQ(text, std::string("|") + c.request);
    }
}

}  // namespace
