// How X errors reach the log, on a clock of the test's own: a flood leaves
// a line per kind every interval with a count, nothing is lost, and a quiet
// spell lets the next error through at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XErrorLog.h"

namespace {

using ofgl::XErrorLog;

const XErrorLog::Error kTheirs{3, 25, 0, false, 0, 0};  // BadWindow in X_SendEvent
const XErrorLog::Error kOurs{4, 54, 0, true, 0, 0};     // BadPixmap in X_FreePixmap

std::string describe(const XErrorLog::Error& e) {
    return e.ours ? "BadPixmap (invalid Pixmap parameter) in X_FreePixmap (54)"
                  : "BadWindow (invalid Window parameter) in X_SendEvent (25)";
}

// How many errors a line stands for: itself and the "N more" it reports.
long errorsIn(const std::string& line) {
    const auto at = line.find(" (and ");
    return at == std::string::npos ? 1 : 1 + std::stol(line.substr(at + 6));
}

TEST(XErrorLogTest, AFloodLeavesAFirstLineAndACountPerIntervalForEachKind) {
    // 20 s of 5,000 errors a second, one in ten about our own resources, with
    // the poll flushing 60 times a second; the poll goes on afterwards.
    XErrorLog log;
    std::vector<XErrorLog::Line> lines;
    int described = 0;
    const long rate = 5000, seconds = 20;
    unsigned long serial = 0;
    for (long i = 0; i < rate * seconds; ++i) {
        const double now = static_cast<double>(i) / rate;
        XErrorLog::Error e = i % 10 == 9 ? kOurs : kTheirs;
        e.resource = 0x600000 + i;
        e.serial = ++serial;
        if (auto line = log.note(e, now, [&] {
                ++described;
                return describe(e);
            }))
            lines.push_back(*line);
        if (i % (rate / 60) == 0)
            for (auto& line : log.flush(now)) lines.push_back(line);
    }
    for (double now = seconds; now < seconds + 2 * XErrorLog::kInterval; now += 1.0 / 60)
        for (auto& line : log.flush(now)) lines.push_back(line);
    EXPECT_FALSE(log.waiting());
    EXPECT_EQ(described, 2);

    for (const bool ours : {false, true}) {
        SCOPED_TRACE(ours ? "ours" : "theirs");
        std::vector<std::string> texts;
        for (const auto& line : lines)
            if (line.ours == ours) texts.push_back(line.text);
        ASSERT_FALSE(texts.empty());
        EXPECT_LE(texts.size(), 2 + seconds / XErrorLog::kInterval);
        const std::string prefix = "X error ignored: " + describe(ours ? kOurs : kTheirs) + ", resource 0x";
        EXPECT_EQ(texts[0], prefix + (ours ? "600009, serial 10" : "600000, serial 1"));
        long total = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].rfind(prefix, 0), 0u) << texts[i];
            if (i > 0) {
                EXPECT_NE(texts[i].find(" more like it in the last 5 s)"), std::string::npos) << texts[i];
            }
            total += errorsIn(texts[i]);
        }
        EXPECT_EQ(total, ours ? rate * seconds / 10 : rate * seconds * 9 / 10);
        // The last line shows the last error of the kind.
        const unsigned long last = ours ? rate * seconds - 1 : rate * seconds - 2;
        char tail[64];
        std::snprintf(tail, sizeof tail, "resource 0x%lx, serial %lu", 0x600000 + last, last + 1);
        EXPECT_NE(texts.back().find(tail), std::string::npos) << texts.back();
    }
}

TEST(XErrorLogTest, CountsWaitForTheirIntervalAndAQuietSpellLetsTheNextErrorThrough) {
    XErrorLog log;
    int described = 0;
    auto note = [&](double now, unsigned long serial) -> std::string {
        XErrorLog::Error e = kTheirs;
        e.resource = 0x600000 + serial;
        e.serial = serial;
        const auto line = log.note(e, now, [&] {
            ++described;
            return describe(e);
        });
        return line ? line->text : "";
    };
    auto flush = [&](double now, bool all = false) {
        std::vector<std::string> texts;
        for (const auto& line : log.flush(now, all)) texts.push_back(line.text);
        return texts;
    };
    const std::string prefix = "X error ignored: " + describe(kTheirs) + ", resource 0x";
    using Texts = std::vector<std::string>;

    EXPECT_EQ(note(0, 1), prefix + "600001, serial 1");
    EXPECT_EQ(note(1, 2), "");
    EXPECT_TRUE(log.waiting());
    EXPECT_EQ(flush(4.9), Texts{});
    // One error counted: written as it was, with no count.
    EXPECT_EQ(flush(5.5), Texts{prefix + "600002, serial 2"});
    EXPECT_FALSE(log.waiting());
    EXPECT_EQ(flush(20), Texts{});

    EXPECT_EQ(note(21, 3), prefix + "600003, serial 3");
    EXPECT_EQ(note(22, 4), "");
    EXPECT_EQ(note(23, 5), "");
    // The next error once the interval is over writes the count.
    EXPECT_EQ(note(27, 6), prefix + "600006, serial 6 (and 2 more like it in the last 6 s)");
    EXPECT_EQ(note(28, 7), "");
    // At exit everything waiting is written, whatever the interval, and the
    // next error starts afresh.
    EXPECT_EQ(flush(29, true), Texts{prefix + "600007, serial 7"});
    EXPECT_EQ(note(29.5, 8), prefix + "600008, serial 8");
    EXPECT_EQ(described, 2);
}

}  // namespace
