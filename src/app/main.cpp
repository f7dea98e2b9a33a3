// The editor's entry point: the locale, the main window, the main loop.
#include <clocale>
#include <memory>
#include <string>

#include "app/OutputWindows.h"
#include "app/ofApp.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "platform/platform.h"

namespace {

// The main window opened last; never keeps it alive.
std::weak_ptr<ofAppBaseWindow> mainWindow;

bool openMainWindow() {
    ofGLFWWindowSettings settings = editorWindowFormat();
    settings.windowMode = OF_WINDOW;
    settings.setSize(1600, 900);
    settings.title = "";
    settings.decorated = true;
    settings.monitor = 0;
    settings.shareContextWith = ofGetCurrentWindow();

    if (auto previous = mainWindow.lock()) previous->setWindowShouldClose();
    mainWindow.reset();

    auto app = std::make_shared<ofApp>();
    app->guiResetPending = true;
    app->guiResetTime = static_cast<float>(static_cast<double>(ofGetElapsedTimef()) + 1.2);

    // A window that cannot have multisampling is tried again without it by
    // the window layer; only if that fails too is there no window.
    auto window = ofCreateWindow(settings);
    if (!window) {
        // No display at all is told apart from a display without GL 3.2: the
        // one is the user's set-up, the other the graphics driver.
        const std::string noDisplay = ofGetDisplayProblem();
        alert("The main window could not be opened: " +
              (noDisplay.empty() ? std::string("this display offers no OpenGL 3.2 context") : noDisplay) + ".");
        return false;
    }
    mainWindow = window;
    setWindowIcon();
    ofRunApp(window, app);
    return true;
}

}  // namespace

int main() {
    // Dialogs and messages follow the user's locale; numbers in files and on
    // screen never do.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    // SIGTERM and SIGHUP keep unsaved work before the editor ends (ofApp).
    watchStopRequests();
    if (!openMainWindow()) return 1;
    ofRunMainLoop();
    return 0;
}
