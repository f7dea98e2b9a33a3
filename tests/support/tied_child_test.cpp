// The children of TiedChild.h end with the one that forked them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TiedChild.h"

namespace {

// A tied child reports its pid once it is set up, then waits for ever; its
// parent is then killed. The child's end shows as the end of the pipe it
// reported through, which nothing else holds open by then.
TEST(TiedChild, DiesWithItsParentEvenAsAnotherUser) {
    const struct {
        const char* name;
        bool switchesUser;
    } cases[] = {{"the same user", false}, {"another user", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.switchesUser && ::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t parent = tied::fork();
        ASSERT_NE(parent, -1);
        if (parent == 0) {
            if (tied::fork() == 0) {
                const pid_t self = ::getpid();
                if (c.switchesUser && !tied::becomeUser(65534, 65534)) ::_exit(10);
                if (::write(report[1], &self, sizeof self) != sizeof self) ::_exit(11);
                for (;;) ::pause();
            }
            for (;;) ::pause();
        }
        ::close(report[1]);
        pid_t child = 0;
        ASSERT_EQ(::read(report[0], &child, sizeof child), ssize_t(sizeof child))
            << "the child did not start";
        ::kill(parent, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(parent, &status, 0), parent);

        // A guard against waiting for ever, not a measure.
        struct pollfd end = {report[0], POLLIN, 0};
        char byte;
        const bool ended = ::poll(&end, 1, 30000) == 1 && ::read(report[0], &byte, 1) == 0;
        if (!ended) ::kill(child, SIGKILL);
        EXPECT_TRUE(ended) << "the child outlived its parent";
        ::close(report[0]);
    }
}

}  // namespace
