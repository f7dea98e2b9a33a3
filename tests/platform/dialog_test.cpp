// The file dialogs and the message box, driven like a user would with
// xdotool on the test X server. Skipped without DISPLAY.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "platform/platform.h"
#include "TempFolder.h"
#include "TiedChild.h"


namespace fs = std::filesystem;

namespace {

// Runs a helper program to its end; its standard output goes to `out`, its
// errors nowhere when `quiet` (for probes that are expected to fail).
int run(const std::vector<std::string>& args, std::string* out = nullptr, bool quiet = false) {
    tied::Program program;
    program.args = args;
    if (quiet) program.errFile = "/dev/null";
    return tied::runToEnd(program, out);
}

// Zenity processes started by this test process: what must not outlive a
// failed case.
void killOurZenity() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm;
        char state;
        int ppid = 0;
        if (stat >> pid >> comm >> state >> ppid && ppid == ::getpid() && comm == "(zenity)")
            ::kill(std::stoi(pid), SIGKILL);
    }
}

// One thing the user does: wait for the window whose name matches `window`,
// press `before` (if any), type `text` (if any), then press `key`.
struct Step {
    std::string window;
    std::string before;
    std::string text;
    std::string key;
};

bool perform(const Step& step) {
    std::string ids;
    // search --sync waits for the window; timeout keeps a missing one from
    // blocking the test.
    if (run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", step.window}, &ids) !=
        0) {
        ADD_FAILURE() << "no window named " << step.window;
        return false;
    }
    std::string id = ids.substr(0, ids.find('\n'));
    bool ok = run({"xdotool", "windowfocus", "--sync", id}) == 0;
    if (ok && !step.before.empty()) ok = run({"xdotool", "key", "--clearmodifiers", step.before}) == 0;
    if (ok && !step.text.empty()) ok = run({"xdotool", "type", "--delay", "10", step.text}) == 0;
    if (ok) ok = run({"xdotool", "key", "--clearmodifiers", step.key}) == 0;
    EXPECT_TRUE(ok) << "xdotool failed on " << step.window;
    // GTK's path completion can swallow the first Return while its popup is
    // up. The key is pressed again only while this very window is still
    // there, so it can never reach the dialog that comes next.
    for (int attempt = 0; ok && attempt < 3; ++attempt) {
        bool gone = false;
        for (int poll = 0; poll < 20 && !gone; ++poll) {
            gone = run({"xdotool", "getwindowname", id}, nullptr, true) != 0;
            if (!gone) ::usleep(100 * 1000);
        }
        if (gone || run({"xdotool", "windowfocus", "--sync", id}) != 0) break;
        run({"xdotool", "key", "--clearmodifiers", step.key});
    }
    return ok;
}

// Calls a modal function on a second thread while this one plays the steps.
// Whatever goes wrong, zenity is killed after a while so the case ends.
template <class Result>
Result whilePlaying(std::function<Result()> call, const std::vector<Step>& steps) {
    auto pending = std::async(std::launch::async, call);
    bool played = true;
    for (const Step& step : steps)
        if (!(played = perform(step))) break;
    if (!played || pending.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        if (played) ADD_FAILURE() << "the dialog did not close";
        do killOurZenity();
        while (pending.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready);
    }
    return pending.get();
}

void expectResult(const ofFileDialogResult& result, const std::string& path) {
    EXPECT_EQ(result.filePath, path);
    EXPECT_EQ(result.bSuccess, !path.empty());
    EXPECT_EQ(result.fileName, path.empty() ? "" : fs::path(path).filename().string());
}

class PlatformDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        // Keeps GTK from looking for a session bus and a settings daemon
        // that a test X server does not have.
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        const std::filesystem::path pattern = makeTempFolder("zb-dialog");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern.string();
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void touch(const std::string& name) const { std::ofstream(path(name)) << "x"; }

    std::string dir_;
};

const char* const kSave = "^Select Output File$";
const char* const kConfirm = "^Confirm Save As$";

TEST_F(PlatformDialog, SaveDialog) {
    // The longest default name that fits, ending in the middle of a surrogate
    // pair: the pair is dropped, and without its ".zbm" the name gets one.
    const std::string prefix = dir_ + "/";
    const std::string longStem(258 - prefix.size(), 'n');
    const struct {
        const char* name;
        const char* existing;
        std::string defaultName;  // "@/" stands for the case's folder
        std::vector<Step> steps;
        std::string expected;
    } cases[] = {
        {"cancel", nullptr, "default.zbm", {{kSave, "", "", "Escape"}}, ""},
        {"typed with extension",
         nullptr,
         "default.zbm",
         {{kSave, "ctrl+a", "@/out.zbm", "Return"}},
         "@/out.zbm"},
        {"extension appended", nullptr, "default.zbm", {{kSave, "ctrl+a", "@/out", "Return"}}, "@/out.zbm"},
        {"other extension kept", nullptr, "", {{kSave, "ctrl+a", "@/out.txt", "Return"}}, "@/out.txt"},
        {"non-ASCII default accepted",
         nullptr,
         "@/B\xC3\xBChne-\xE6\x98\xA0\xE5\x83\x8F.zbm",
         {{kSave, "", "", "Return"}},
         "@/B\xC3\xBChne-\xE6\x98\xA0\xE5\x83\x8F.zbm"},
        {"replace confirmed",
         "out.zbm",
         "",
         {{kSave, "ctrl+a", "@/out", "Return"}, {kConfirm, "", "", "Return"}},
         "@/out.zbm"},
        {"replace refused asks again",
         "out.zbm",
         "",
         {{kSave, "ctrl+a", "@/out", "Return"}, {kConfirm, "", "", "Escape"}, {kSave, "", "", "Escape"}},
         ""},
        {"refused, then another name",
         "out.zbm",
         "",
         {{kSave, "ctrl+a", "@/out", "Return"},
          {kConfirm, "", "", "alt+n"},
          {kSave, "ctrl+a", "@/other", "Return"}},
         "@/other.zbm"},
        {"long default name cut",
         nullptr,
         "@/" + longStem + "\xF0\x9F\x98\x80tail.zbm",
         {{kSave, "", "", "Return"}},
         "@/" + longStem + ".zbm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        if (c.existing) touch(c.existing);
        auto here = [&](std::string text) {
            if (text.rfind("@/", 0) == 0) text = dir_ + text.substr(1);
            return text;
        };
        std::vector<Step> steps = c.steps;
        for (Step& s : steps) s.text = here(s.text);
        const std::string defaultName = here(c.defaultName);
        auto result = whilePlaying<ofFileDialogResult>(
            [&] { return saveMappingDialog(defaultName, "Save mapping file"); }, steps);
        expectResult(result, here(c.expected));
        if (c.existing) {
            EXPECT_EQ(fs::file_size(path(c.existing)), 1u) << "the dialog must not touch the file";
        }
    }
}

TEST_F(PlatformDialog, OpenDialog) {
    const std::string title = "Open mapping test";
    const std::string win = "^" + title + "$";
    const std::string nonAscii = "B\xC3\xBChne/B\xC3\xBChne-\xE6\x98\xA0\xE5\x83\x8F.zbm";
    const struct {
        const char* name;
        std::string defaultPath;
        std::vector<Step> steps;
        std::string expected;
    } cases[] = {
        {"cancel", "", {{win, "", "", "Escape"}}, ""},
        {"typed path", "", {{win, "ctrl+l", "@/plain.zbm", "Return"}}, "@/plain.zbm"},
        {"upper-case extension", "", {{win, "ctrl+l", "@/UPPER.ZBM", "Return"}}, "@/UPPER.ZBM"},
        {"non-ASCII path", "@/" + nonAscii, {{win, "", "", "Return"}}, "@/" + nonAscii},
        {"starts in the default folder",
         "@/B\xC3\xBChne",
         {{win, "ctrl+l", "inside.zbm", "Return"}},
         "@/B\xC3\xBChne/inside.zbm"},
        {"missing file is refused",
         "",
         {{win, "ctrl+l", "@/missing.zbm", "Return"},
          {"^File not found$", "", "", "Return"},
          {win, "", "", "Escape"}},
         ""},
    };
    fs::create_directory(path("B\xC3\xBChne"));
    for (const char* name : {"plain.zbm", "UPPER.ZBM", "B\xC3\xBChne/inside.zbm"}) touch(name);
    touch(nonAscii);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto here = [&](std::string text) {
            if (text.rfind("@/", 0) == 0) text = dir_ + text.substr(1);
            return text;
        };
        std::vector<Step> steps = c.steps;
        for (Step& s : steps) s.text = here(s.text);
        const std::string defaultPath = here(c.defaultPath);
        auto result =
            whilePlaying<ofFileDialogResult>([&] { return openMappingDialog(title, defaultPath); }, steps);
        expectResult(result, here(c.expected));
    }
}

TEST_F(PlatformDialog, AlertWaitsForOkAndLogs) {
    // Backslashes, a line break and text that is not valid markup: none of
    // it may keep the box from showing or the call from returning.
    const std::string text = "Cannot use C:\\new\\file.mov\n<b>unsupported</b> & more";
    LogCapture log;
    whilePlaying<bool>(
        [&] {
            alert(text);
            return true;
        },
        {{"^alert$", "", "", "Return"}});
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "alert:" + text));
    EXPECT_TRUE(log.messages(OF_LOG_ERROR).empty());
}

TEST_F(PlatformDialog, UnsavedChangesQuestion) {
    const struct {
        const char* name;
        const char* key;
        UnsavedAnswer expected;
    } cases[] = {
        {"save is the default", "Return", UnsavedAnswer::Save},
        {"discard", "alt+d", UnsavedAnswer::Discard},
        {"cancel", "Escape", UnsavedAnswer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const UnsavedAnswer answer = whilePlaying<UnsavedAnswer>(
            [] { return askToSaveChanges("Save the <b>changes</b> & more?"); },
            {{"^Unsaved changes$", "", "", c.key}});
        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(log.messages(OF_LOG_ERROR).empty());
    }
}

// Needs no X server: with zenity nowhere on PATH, or a zenity that cannot
// open its window, nothing can be shown, and the caller is told so.
TEST(PlatformDialogWithoutZenity, CancelsOrTellsNotAskedAndLogsWhy) {
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::filesystem::path empty = makeTempFolder("zb-nozenity");
    ASSERT_FALSE(empty.empty());
    const struct {
        const char* name;
        std::string path, display;
        const char* why;
    } setups[] = {
        {"not installed", empty.string(), savedDisplay, "install the zenity package"},
        // GTK gives up at once and zenity exits 1, as for a cancel.
        {"no display", savedPath, ":65000", "zenity cannot open its window: cannot open display: :65000"},
    };
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.name);
        ::setenv("PATH", setup.path.c_str(), 1);
        ::setenv("DISPLAY", setup.display.c_str(), 1);
        const std::function<ofFileDialogResult()> dialogs[] = {
            [] { return openMappingDialog("Select *.zbm file.", ""); },
            [] { return saveMappingDialog("default.zbm", "Save mapping file"); },
        };
        for (const auto& dialog : dialogs) {
            LogCapture log;
            expectResult(dialog(), "");
            ASSERT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
            EXPECT_NE(log.messages(OF_LOG_ERROR)[0].find(setup.why), std::string::npos)
                << log.messages(OF_LOG_ERROR)[0];
        }
        {
            // The question cannot be shown: told apart from a cancel, so that
            // the caller can keep the work another way.
            LogCapture log;
            EXPECT_EQ(askToSaveChanges("Save?"), UnsavedAnswer::NotAsked);
            ASSERT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
            EXPECT_NE(log.messages(OF_LOG_ERROR)[0].find(setup.why), std::string::npos)
                << log.messages(OF_LOG_ERROR)[0];
        }
        {
            LogCapture log;
            alert("the message");
            EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "alert:the message"));
            ASSERT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
            const std::string error = log.messages(OF_LOG_ERROR)[0];
            EXPECT_NE(error.find(setup.why), std::string::npos) << error;
            EXPECT_NE(error.find("the message"), std::string::npos) << error;
        }
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    fs::remove(empty);
}

// What is left of a process: false once it has ended (a zombie included).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skip;
    char state = 'Z';
    return stat >> skip >> skip >> state && state != 'Z';
}

// Stand-ins for zenity, each a shell script first on PATH; no X server
// needed. One answers Discard and exits, leaving a process that holds its
// output open (as a session bus zenity starts on demand does): the answer
// must come when zenity exits, not when that process does. That process
// waits on a pipe whose writing end only this test holds, so it ends with
// the case or with the test. Others write far more to their standard error
// than is worth passing on to ours.
TEST(PlatformDialogWithAFakeZenity, AnswersWhenZenityExitsAndPassesOnABoundedPartOfItsErrors) {
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path fake = makeTempFolder("zb-fakezenity");
    ASSERT_FALSE(fake.empty());
    const std::string flood = "head -c 10000000 /dev/zero | tr '\\0' e >&2\n";
    const struct {
        const char* name;
        std::string script;
        UnsavedAnswer answer;
        const char* error;     // the one error logged; nullptr: none
        bool leavesAHolder;    // the script starts the process that holds its output
        std::string passedOn;  // what our standard error starts with
    } cases[] = {
        {"leaves a child holding its output",
         "printf '_Discard\\n'\n"
         "( eval \"read line <&$ZB_RELEASE_FD\" ) &\n"
         "echo $! >\"$ZB_HOLDER_PID\"\n"
         "exit 1\n",
         UnsavedAnswer::Discard, nullptr, true, ""},
        {"floods its standard error", "printf '_Discard\\n'\n" + flood + "exit 1\n", UnsavedAnswer::Discard,
         nullptr, false, "eeee"},
        {"cannot open display, then floods",
         "echo '(zenity:1): Gtk-WARNING **: cannot open display: :65000' >&2\n" + flood + "exit 1\n",
         UnsavedAnswer::NotAsked, "zenity cannot open its window: cannot open display: :65000", false,
         "(zenity:1): Gtk-WARNING **: cannot open display: :65000\neeee"},
    };
    ::setenv("PATH", (fake.string() + ":" + savedPath).c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path zenity = fake / "zenity", holderPid = fake / "holder.pid", passed = fake / "stderr";
        fs::remove(holderPid);
        std::ofstream(zenity) << "#!/bin/sh\n" << c.script;
        fs::permissions(zenity, fs::perms::owner_all);
        // Only the reading end reaches zenity; the writing end closes with this case.
        int release[2];
        ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
        ASSERT_EQ(::fcntl(release[0], F_SETFD, 0), 0);
        ::setenv("ZB_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
        ::setenv("ZB_HOLDER_PID", holderPid.c_str(), 1);
        const int ourErrors = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int into = ::open(passed.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(into, 0);
        ::dup2(into, STDERR_FILENO);
        ::close(into);

        LogCapture log;
        auto pending = std::async(std::launch::async, [] { return askToSaveChanges("Save?"); });
        // A guard against a hang, not a measure: the holder ends only once
        // the writing end is closed.
        const bool answered = pending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        pid_t holder = 0;
        std::ifstream(holderPid) >> holder;
        const bool holderRan = holder > 0 && running(holder);
        ::close(release[1]);
        const UnsavedAnswer answer = pending.get();
        ::close(release[0]);
        ::dup2(ourErrors, STDERR_FILENO);
        ::close(ourErrors);

        EXPECT_TRUE(answered) << "the answer waited for what zenity left behind";
        if (c.leavesAHolder) {
            EXPECT_TRUE(holderRan) << "the holder never held zenity's output";
        }
        EXPECT_EQ(answer, c.answer);
        const std::vector<std::string> errors = log.messages(OF_LOG_ERROR);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
        std::ifstream in(passed, std::ios::binary);
        const std::string ours(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(ours.rfind(c.passedOn, 0), 0u) << ours.substr(0, 200);
        EXPECT_LT(ours.size(), 100u * 1024) << "of zenity's 10 MB";
        if (!c.passedOn.empty()) {
            EXPECT_NE(ours.find("more bytes to its standard error, not shown"), std::string::npos);
        }
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    ::unsetenv("ZB_RELEASE_FD");
    ::unsetenv("ZB_HOLDER_PID");
    fs::remove_all(fake);
}

}  // namespace
