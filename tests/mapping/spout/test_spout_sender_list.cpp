// The sender list that the source pane scans, against running sender tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SenderProcess.h"
#include "mapping/ofxSpout2SenderList.h"

namespace {

// Every name the list gives, read the way the pane reads them.
std::vector<std::string> listedNames() {
    ofxSpout2::SenderList senders;
    std::vector<std::string> names;
    char name[ofxSpout2::kSenderNameSize];
    const int count = senders.getSenderCount();
    for (int i = 0; i < count; ++i)
        if (senders.getSenderName(i, name)) names.emplace_back(name);
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(SpoutSenderList, ListsTheRunningSendersByName) {
    const std::string plain = uniqueName("list");
    // The longest name there is, in two-byte characters: it must come back whole.
    std::string longest = uniqueName("list") + " ";
    while (longest.size() + 2 <= 255) longest += "\xc3\xa9";  // é
    longest.resize(255, 'x');
    SenderProcess first = SenderProcess::started(plain, "16x8");
    SenderProcess second = SenderProcess::started(longest, "16x8");
    ASSERT_TRUE(first.listed());
    ASSERT_TRUE(second.listed());

    const std::vector<std::string> names = listedNames();
    EXPECT_TRUE(contains(names, plain));
    EXPECT_TRUE(contains(names, longest));
    // Oldest first, as the pane adds them.
    const auto at = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) - names.begin();
    };
    EXPECT_LT(at(plain), at(longest));

    // Past the end (a sender stopped since the count): refused, buffer untouched.
    ofxSpout2::SenderList senders;
    const int count = senders.getSenderCount();
    char name[ofxSpout2::kSenderNameSize] = "unchanged";
    EXPECT_FALSE(senders.getSenderName(count, name));
    EXPECT_FALSE(senders.getSenderName(-1, name));
    EXPECT_STREQ(name, "unchanged");

    // A sender that stops properly leaves the list at once.
    first.stop(SIGTERM);
    EXPECT_FALSE(contains(listedNames(), plain));
    EXPECT_TRUE(contains(listedNames(), longest));
}

TEST(SpoutSenderList, KilledSenderLeavesTheCountAtTheNextScan) {
    // Other programs of the user may start and stop senders meanwhile, so
    // only this test's own senders are counted, by name.
    const std::string killed = uniqueName("killed");
    const std::string kept = uniqueName("kept");
    SenderProcess sender = SenderProcess::started(killed, "16x8");
    SenderProcess other = SenderProcess::started(kept, "16x8");
    ASSERT_TRUE(sender.listed());
    ASSERT_TRUE(other.listed());
    const auto ours = [&] {
        std::vector<std::string> names;
        for (const std::string& n : listedNames())
            if (n == killed || n == kept) names.push_back(n);
        return names;
    };
    ASSERT_EQ(ours(), (std::vector<std::string>{killed, kept}));

    // SIGKILL: the tool gets no chance to take itself off the list. The
    // kernel drops its lock before the reap, so the next scan leaves it out.
    const int status = sender.stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ours(), std::vector<std::string>{kept});
}

}  // namespace
