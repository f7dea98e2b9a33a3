// The kit under real X input: the harness program driven with xdotool, its
// reports read from its output and its pixels asked for on its input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TiedChild.h"

namespace {

// How long an answer of the harness may take: only a harness that hangs or
// has died takes this long, however busy the machine.
constexpr std::chrono::seconds kStuck{60};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

// The harness as a child process with pipes to its input and output.
class Harness {
public:
    bool start() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        tied::Program program;
        program.args = {ZB_KIT_HARNESS, ZB_QUADRANTS_PNG};
        program.in = in[0];
        program.out = out[1];
        pid_ = tied::spawn(program);
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        return pid_ > 0 && !waitFor("ready").empty();
    }
    ~Harness() {
        if (pid_ <= 0) return;
        send("quit");
        for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(100000);
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(toChild_);
        close(fromChild_);
    }

    void send(const std::string& line) {
        const std::string text = line + "\n";
        (void)!write(toChild_, text.data(), text.size());
    }

    // The next output line that starts with prefix, skipping others; empty
    // when none comes (the harness has died or hangs).
    std::string waitFor(const std::string& prefix) {
        const auto deadline = std::chrono::steady_clock::now() + kStuck;
        while (std::chrono::steady_clock::now() < deadline) {
            std::size_t end;
            while ((end = buffer_.find('\n')) != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                seen.push_back(line);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            pollfd p{fromChild_, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char chunk[512];
                const ssize_t n = read(fromChild_, chunk, sizeof chunk);
                if (n <= 0) return "";
                buffer_.append(chunk, static_cast<std::size_t>(n));
            }
        }
        return "";
    }

    Rgb pixel(int x, int y) {
        send("pixel " + std::to_string(x) + " " + std::to_string(y));
        std::istringstream line(waitFor("pixel " + std::to_string(x) + " " + std::to_string(y) + " "));
        std::string word;
        int px, py;
        Rgb c{-1, -1, -1};
        line >> word >> px >> py >> c.r >> c.g >> c.b;
        return c;
    }

    // Asks `command` until the answer is the expected one (the X events may
    // be handled some frames later); the last answer.
    std::string answerWhen(const std::string& command, const std::string& expected) {
        const auto deadline = std::chrono::steady_clock::now() + kStuck;
        std::string last;
        do {
            send(command);
            last = waitFor(command + " ");
            if (last == expected || last.empty()) break;
            usleep(20000);
        } while (std::chrono::steady_clock::now() < deadline);
        return last;
    }
    std::string stateWhen(const std::string& expected) { return answerWhen("state", expected); }

    std::vector<std::string> seen;

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    std::string buffer_;
};

void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(tied::shell(command), 0) << command;
}

// A keycode that the server's keyboard map leaves empty, lent for the
// characters that no key types: each is put on it with xmodmap and stays
// there until the harness has read it. (xdotool's own way, a spare key
// mapped for a moment and mapped to the next character soon after, loses
// a character whenever the harness reads its input later than that.) The
// keycode is emptied again when done.
class SpareKey {
public:
    SpareKey() {
        std::string map;
        if (tied::runToEnd({"xmodmap", "-pke"}, &map) != 0) return;
        std::istringstream lines(map);
        std::string line;
        while (std::getline(lines, line)) {
            int code = 0, end = 0;
            if (std::sscanf(line.c_str(), "keycode %d =%n", &code, &end) == 1 && end > 0 &&
                line.find_first_not_of(" \t", std::size_t(end)) == std::string::npos)
                code_ = code;  // the highest: xdotool takes the lowest for its own
        }
    }
    ~SpareKey() {
        if (used_) run("xmodmap -e 'keycode " + std::to_string(code_) + " ='");
    }
    SpareKey(const SpareKey&) = delete;
    SpareKey& operator=(const SpareKey&) = delete;

    int code() const { return code_; }
    // Maps the keysym (a name xmodmap and xdotool know, such as U65E5) to
    // the keycode, and presses and releases it.
    bool type(const std::string& keysym) {
        used_ = true;
        return run("xmodmap -e 'keycode " + std::to_string(code_) + " = " + keysym + "'") &&
               run("xdotool key " + keysym);
    }

private:
    static bool run(const std::string& command) { return tied::shell(command) == 0; }
    int code_ = 0;
    bool used_ = false;
};

// The code point of the UTF-8 character at `at` and its length in bytes.
std::pair<unsigned, std::size_t> codePointAt(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    if (byte(0) < 0x80) return {byte(0), 1};
    const std::size_t n = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
    unsigned cp = byte(0) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
    return {cp, n};
}

class KitHarness : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X server (DISPLAY)";
        if (tied::shell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
        ASSERT_TRUE(harness.start());
    }
    void TearDown() override { xdotool("mousemove 900 700"); }
    Harness harness;
};

TEST_F(KitHarness, ClicksOnEveryKindOfWidgetReportOnceEach) {
    xdotool("mousemove 50 20 click 1");
    EXPECT_EQ(harness.waitFor("button"), "button Button");
    xdotool("mousemove 50 50 click 1");
    EXPECT_EQ(harness.waitFor("toggle"), "toggle Toggle 1");
    xdotool("click 1");
    EXPECT_EQ(harness.waitFor("toggle"), "toggle Toggle 0");
    xdotool("mousemove 450 20 click 1");
    EXPECT_EQ(harness.waitFor("button"), "button Picture");
    xdotool("mousemove 560 30 click 1");
    EXPECT_EQ(harness.waitFor("button"), "button Missing");
    xdotool("mousemove 450 200 click 1");  // list row 2 (rows of 32 + 1)
    EXPECT_EQ(harness.waitFor("row"), "row Row 2 1");
    xdotool("mousemove 700 160 click 1");
    EXPECT_EQ(harness.waitFor("item"), "item Item 1 0");
    // Dropdown: open, pick the third option; the rows below it made room.
    xdotool("mousemove 50 130 click 1");
    xdotool("mousemove 50 210 click 1");
    EXPECT_EQ(harness.waitFor("dropdown"), "dropdown Drop 2");
}

TEST_F(KitHarness, DraggingTheSliderFollowsThePointerToTheEndsOfItsRange) {
    xdotool("mousemove 185 77 mousedown 1");
    EXPECT_EQ(harness.waitFor("slider"), "slider Slider 50.00");
    xdotool("mousemove 400 77");
    EXPECT_EQ(harness.waitFor("slider"), "slider Slider 100.00");
    xdotool("mousemove 20 77");
    EXPECT_EQ(harness.waitFor("slider"), "slider Slider 0.00");
    xdotool("mouseup 1");
    // Moving in with the button held does not start a drag.
    xdotool("mousemove 20 300 mousedown 1 mousemove 185 77 mousemove 200 77 mouseup 1");
    xdotool("mousemove 50 20 click 1");
    EXPECT_EQ(harness.waitFor("button"), "button Button");
    int sliderReports = 0;
    for (const auto& line : harness.seen) sliderReports += line.rfind("slider", 0) == 0;
    EXPECT_EQ(sliderReports, 3);
}

// Types `text` at the caret of the field, one character at a time: each is
// sent once the harness shows the one before it in the field. `shown` and
// `caret`: the field before, then as it should be after.
void typeInto(Harness& harness, SpareKey& spare, std::string& shown, std::size_t& caret,
              const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto [cp, n] = codePointAt(text, at);
        const std::string character = text.substr(at, n);
        if (cp < 0x80) {
            xdotool("type -- '" + character + "'");  // on a key of the map, which stays as it is
        } else {
            char keysym[16];
            std::snprintf(keysym, sizeof keysym, "U%04X", cp);
            ASSERT_TRUE(spare.type(keysym)) << "cannot type " << character;
        }
        shown.insert(caret, character);
        caret += n;
        at += n;
        const std::string expected = "field " + std::to_string(caret) + " " + shown;
        ASSERT_EQ(harness.answerWhen("field", expected), expected) << "after typing " << character;
    }
}

TEST_F(KitHarness, TypingAsciiAndJapaneseTextAndEditingKeys) {
    SpareKey spare;
    ASSERT_GT(spare.code(), 0) << "the keyboard map has no empty keycode";
    xdotool("mousemove 200 104 click 1");
    EXPECT_EQ(harness.stateWhen("state 0 0 1"), "state 0 0 1");
    std::string shown;
    std::size_t caret = 0;
    typeInto(harness, spare, shown, caret, "hallo!!");
    xdotool("key BackSpace BackSpace Home Right Delete");
    EXPECT_EQ(harness.answerWhen("field", "field 1 hllo"), "field 1 hllo");
    shown = "hllo", caret = 1;
    typeInto(harness, spare, shown, caret, "e");
    xdotool("key End");
    EXPECT_EQ(harness.answerWhen("field", "field 5 hello"), "field 5 hello");
    caret = shown.size();
    typeInto(harness, spare, shown, caret, " 日本語.");
    xdotool("key BackSpace Return");
    EXPECT_EQ(harness.waitFor("text"), "text Text hello 日本語");
    xdotool("mousemove 200 400 click 1");
    EXPECT_EQ(harness.stateWhen("state 0 0 0"), "state 0 0 0");
}

TEST_F(KitHarness, TheWheelScrollsTheListAndTheViewAndTheyClipTheirRows) {
    // The list: 20 rows of 33 in 200 pixels: lowest = 1 + 200 - 660 = -459.
    xdotool("mousemove 500 250 click --repeat 3 5");
    EXPECT_EQ(harness.stateWhen("state -6 0 0"), "state -6 0 0");
    xdotool("click --repeat 2 4");
    EXPECT_EQ(harness.stateWhen("state -2 0 0"), "state -2 0 0");
    xdotool("click --repeat 300 --delay 1 5");
    EXPECT_EQ(harness.stateWhen("state -459 0 0"), "state -459 0 0");
    // The view: 12 rows of 32 + 1 and a break of 10: lowest = 200 - 406 = -206.
    xdotool("mousemove 700 250 click --repeat 300 --delay 1 5");
    EXPECT_EQ(harness.stateWhen("state -459 -206 0"), "state -459 -206 0");
    // Rows end at the lists' bottom edges: below them, the window.
    const Rgb window{0, 0, 80};
    EXPECT_EQ(harness.pixel(500, 352), window);
    EXPECT_EQ(harness.pixel(700, 352), window);
    EXPECT_NE(harness.pixel(590, 345), window);
}

TEST_F(KitHarness, PicturesAndLabelsAreDrawn) {
    // The image stretched over the 100 x 26 button: red, green / blue, white.
    EXPECT_EQ(harness.pixel(402, 12), (Rgb{255, 0, 0}));
    EXPECT_EQ(harness.pixel(497, 12), (Rgb{0, 255, 0}));
    EXPECT_EQ(harness.pixel(402, 34), (Rgb{0, 0, 255}));
    EXPECT_EQ(harness.pixel(497, 34), (Rgb{255, 255, 255}));
    // The missing image's button shows its label over its grey background,
    // and the Japanese label shows its glyphs.
    auto inkIn = [&](int x, int y, int w, int h, Rgb background) {
        harness.send("ink " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                     std::to_string(h) + " " + std::to_string(background.r) + " " + std::to_string(background.g) +
                     " " + std::to_string(background.b));
        const std::string answer = harness.waitFor("ink ");
        return answer.empty() ? -1 : std::stoi(answer.substr(4));
    };
    EXPECT_EQ(harness.pixel(610, 45), (Rgb{127, 127, 127}));
    EXPECT_EQ(inkIn(590, 14, 28, 34, Rgb{127, 127, 127}), 0);  // right of the label: background only
    EXPECT_GT(inkIn(522, 20, 60, 20, Rgb{127, 127, 127}), 40);
    EXPECT_GT(inkIn(20, 146, 100, 24, Rgb{0x1A, 0x1A, 0x1A}), 150);
}

}  // namespace
