#include "ofLog.h"

#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"

namespace {

// A dropped file's name that, printed as it is, clears the terminal, sets its
// title and returns the cursor to the start of the line.
const std::string kHostileName = "esc\x1b[2J\x1b]0;owned\007cr\rx.png";

TEST(ofLogPrintable, EscapesWhatCouldDriveTheTerminal) {
    struct Case {
        const char* what;
        std::string text, printed;  // printed empty: the text as it is
    };
    const Case cases[] = {
        {"escape, bell, carriage return", kHostileName, "esc\\x1B[2J\\x1B]0;owned\\x07cr\\x0Dx.png"},
        {"NUL and backspace", std::string("a\0b\bc", 5), "a\\x00b\\x08c"},
        {"DEL", "rm\x7f.png", "rm\\x7F.png"},
        {"C1 CSI, encoded", "\xc2\x9b[2J", "\\xC2\\x9B[2J"},
        {"Latin-1 e acute", "caf\xe9.png", "caf\\xE9.png"},
        {"a sequence cut short", "caf\xc3", "caf\\xC3"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"an encoded surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"well-formed UTF-8", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9e", ""},
        {"no-break space, first after C1", "a\xc2\xa0z", ""},
        {"tab", "a\tb", ""},
        {"backslashes", "C:\\dir\\x41", ""},
        {"plain", "save file to /tmp/x.zbm", ""},
        {"empty", "", ""},
        {"a line that would pass for a log line", "a.png\n[ error ] forged", "a.png\n  [ error ] forged"},
        {"a reason on a line of its own", "Failed to save\nPermission denied",
         "Failed to save\n  Permission denied"},
        {"a line feed at the end", "compiler says:\n", "compiler says:\n"},
        {"CR LF", "a\r\nb", "a\\x0D\n  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ofLogPrintable(c.text), c.printed.empty() ? c.text : c.printed);
    }
}

// The console prints the printable form; the message itself, as a channel
// receives it, keeps its bytes.
TEST(ofConsoleLoggerChannel, PrintsNamesEscapedAndChannelsGetThemWhole) {
    ofConsoleLoggerChannel console;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console.log(OF_LOG_NOTICE, "", kHostileName);
    console.log(OF_LOG_WARNING, "mod\x1b", "line\nnext");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[notice ] esc\\x1B[2J\\x1B]0;owned\\x07cr\\x0Dx.png\n");
    EXPECT_EQ(err, "[warning] mod\\x1B: line\n  next\n");

    LogCapture capture;
    ofLogNotice() << kHostileName;
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].message, kHostileName);
}

}  // namespace
