// The X helpers against real windows of compat/of: a drop arrives as one
// fileDragEvent with the exact UTF-8 paths, a close request as a user's close.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GlTestSupport.h"
#include "TiedChild.h"
#include "ofMainLoop.h"
#include "TempFolder.h"

// Gives the X window id behind a GLFW window; id() turns it into the decimal target argument the
// helpers take.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace fs = std::filesystem;

namespace {

// Runs a helper while the main loop keeps polling, as the editor's would;
// returns its exit status.
int runHelper(const std::string& program, const std::vector<std::string>& args) {
    // The helper's argument list is the program itself followed by the given arguments.
    tied::Program helper;
    helper.args = {program};
    helper.args.insert(helper.args.end(), args.begin(), args.end());
    const pid_t pid = tied::spawn(helper);
    // A failed spawn reports -1, as a timeout or a death by signal does, so no case that expects
    // 0, 1 or 2 can pass by it.
    if (pid <= 0) return -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // Checks without blocking and pumps the window's events every 2 ms, so the window handles what
    // the helper sends while it still runs. After 30 seconds the helper is killed and then reaped,
    // so no zombie is left behind.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        ofGetMainLoop()->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ofGetMainLoop()->pollEvents();  // what arrived just before it ended
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XHelpersTest : public ::testing::Test {
protected:
    // Skips without a display. The poll after creating the window handles its first events before
    // any helper looks for it by id or title.
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        window = makeWindow(200, 150, title);
        ASSERT_TRUE(window);
        ofGetMainLoop()->pollEvents();
        const std::filesystem::path pattern = makeTempFolder("zb-xhelpers");
        ASSERT_FALSE(pattern.empty());
        dir = pattern;
    }
    // The window is released before all windows are closed. The folder is only removed if SetUp
    // got far enough to set it.
    void TearDown() override {
        window.reset();
        closeAllWindows();
        if (!dir.empty()) fs::remove_all(dir);
    }
    // The decimal X id of the fixture's current window, read through its GLFW handle.
    std::string id() const {
        return std::to_string(glfwGetX11Window(static_cast<GLFWwindow*>(window->getWindowContext())));
    }

    // Non-ASCII on purpose; one title per process, as the cases run in parallel.
    const std::string title = "zb helpers \xC3\xBC " + std::to_string(getpid());
    // Replaced in the close test, after the first close, by a new window with the same title.
    std::shared_ptr<ofAppBaseWindow> window;
    fs::path dir;
};

// Each name holds something the helper must pass on unchanged: runs of spaces, both quote kinds, a
// newline, multibyte UTF-8, URL-like characters, a backslash and a tab. The files are never
// created; only the path strings are compared.
TEST_F(XHelpersTest, DroppedFilesArriveWithTheirExactPaths) {
    const std::vector<std::string> names = {
        "plain.png",
        "a name with  spaces.png",
        "quote\"d and 'single'.png",
        "new\nline.png",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xC3\xBC.png",  // Japanese and u-umlaut
        "100% #1?&+=.png",
        "back\\slash;tab\t.png",
    };
    std::vector<std::string> paths;
    for (const auto& n : names) paths.push_back((dir / n).string());

    std::vector<ofDragInfo> drops;
    // The listener lives for the whole test, and each drag event is copied into drops.
    auto listener = window->events().fileDragEvent.newListener([&](ofDragInfo& d) { drops.push_back(d); });
    struct Case {
        const char* name;
        std::vector<std::string> target;
        glm::vec2 at;
    };
    // Without --at the point is the window's centre, 100, 75 for the 200 x 150 window; with --at
    // it is the given point.
    const Case cases[] = {
        {"by id, at the centre", {id()}, {100, 75}},
        {"by name, at a point", {"--at", "30", "40", "--name", title}, {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drops.clear();
        std::vector<std::string> args = c.target;
        args.insert(args.end(), paths.begin(), paths.end());
        ASSERT_EQ(runHelper(ZB_DROP_FILES, args), 0);
        // One run gives exactly one event, carrying all seven paths in their order.
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].files, paths);
        EXPECT_EQ(drops[0].position, c.at);
    }
}

TEST_F(XHelpersTest, ARelativePathIsDroppedAsAbsolute) {
    std::vector<ofDragInfo> drops;
    auto listener = window->events().fileDragEvent.newListener([&](ofDragInfo& d) { drops.push_back(d); });
    // The path is made absolute against the test's working folder, not the temporary folder.
    ASSERT_EQ(runHelper(ZB_DROP_FILES, {id(), "relative name.png"}), 0);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].files, std::vector<std::string>{(fs::current_path() / "relative name.png").string()});
}

TEST_F(XHelpersTest, ACloseRequestIsSeenAsTheUsersClose) {
    // The id case runs first and then recreates the window, so the name case finds an open window
    // with the same title.
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "by id");
        int exits = 0;
        auto listener = window->events().exit.newListener([&](ofEventArgs&) { ++exits; });
        std::vector<std::string> args = byName ? std::vector<std::string>{"--name", title} : std::vector<std::string>{id()};
        ASSERT_EQ(runHelper(ZB_CLOSE_WINDOW, args), 0);
        // Up to 20 more polls let the close request arrive after the helper has exited.
        for (int i = 0; i < 20 && exits == 0; ++i) ofGetMainLoop()->pollEvents();
        EXPECT_EQ(exits, 1);
        EXPECT_TRUE(window->getWindowShouldClose());
        // One loop pass acts on the should-close flag and closes the window.
        ofGetMainLoop()->loopOnce();
        EXPECT_TRUE(window->isClosed());
        if (!byName) {
            window = makeWindow(200, 150, title);
            ASSERT_TRUE(window);
            ofGetMainLoop()->pollEvents();
        }
    }
}

TEST_F(XHelpersTest, MistakesGiveAStatusAndAMessage) {
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        int status;
    };
    // Status 1 when the named title or id finds no window, and 2 when the arguments are malformed
    // or missing.
    const Case cases[] = {
        {"close: no such title", ZB_CLOSE_WINDOW, {"--name", "no window has this title"}, 1},
        {"close: no such id", ZB_CLOSE_WINDOW, {"0x7ffffff0"}, 1},
        {"close: not an id", ZB_CLOSE_WINDOW, {"first"}, 2},
        {"close: nothing named", ZB_CLOSE_WINDOW, {}, 2},
        {"drop: no such title", ZB_DROP_FILES, {"--name", "no window has this title", "/tmp/a.png"}, 1},
        {"drop: no files", ZB_DROP_FILES, {id()}, 2},
        {"drop: bad point", ZB_DROP_FILES, {"--at", "1", "x", id(), "/tmp/a.png"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runHelper(c.program, c.args), c.status);
    }
    // None of the failed runs may have asked the window to close.
    EXPECT_FALSE(window->getWindowShouldClose());
}

}  // namespace
