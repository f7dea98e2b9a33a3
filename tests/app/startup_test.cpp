// The editor binary started where it cannot open its main window: what it
// tells the user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TiedChild.h"

namespace fs = std::filesystem;

namespace {

// A display number that no X server on this machine has taken: no socket
// file, no lock file, no abstract socket.
std::string unusedDisplay() {
    std::ifstream in("/proc/net/unix");
    const std::string sockets((std::istreambuf_iterator<char>(in)), {});
    for (int n = 4242;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!fs::exists(socket) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
            sockets.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}

// Runs the editor with this environment, standard output and error into one
// file; its exit status and what it wrote.
int runEditor(const std::vector<std::string>& env, const fs::path& log, std::string& said) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    tied::Program editor;
    editor.args = {ZB_EDITOR_BIN};
    editor.env = &env;
    editor.out = editor.err = fd;
    editor.cwd = log.parent_path().string();
    const int status = tied::runToEnd(editor);
    ::close(fd);
    std::ifstream in(log);
    said.assign(std::istreambuf_iterator<char>(in), {});
    return status;
}

}  // namespace

TEST(EditorStartup, WithoutAnXDisplayItNamesTheDisplayNotTheGraphicsDriver) {
    const fs::path dir = fs::temp_directory_path() / ("zb-startup-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> base;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) base.emplace_back(*e);
    for (const std::string& e : {"HOME=" + dir.string(), "XDG_CONFIG_HOME=" + dir.string(),
                                 std::string("GSETTINGS_BACKEND=memory"), std::string("NO_AT_BRIDGE=1")})
        base.push_back(e);

    const std::string nowhere = unusedDisplay();
    const struct {
        const char* what;
        std::string display;  // the DISPLAY entry, if any
        std::string reason;
    } cases[] = {
        {"DISPLAY unset", "", "DISPLAY is not set"},
        {"DISPLAY empty", "DISPLAY=", "DISPLAY is not set"},
        {"no server at DISPLAY", "DISPLAY=" + nowhere, "cannot open the X display \"" + nowhere + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = base;
        if (!c.display.empty()) env.push_back(c.display);
        std::string said;
        EXPECT_EQ(runEditor(env, dir / "editor.log", said), 1);
        EXPECT_NE(said.find("The main window could not be opened: " + c.reason + "."), std::string::npos) << said;
        EXPECT_EQ(said.find("OpenGL 3.2"), std::string::npos) << said;
    }
    fs::remove_all(dir);
}
