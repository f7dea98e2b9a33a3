/*
 * Fixture helpers for the output-window tests. SetUp makes the editor's main window and a media
 * pool over the fixture's mapping; openOutput opens a window sharing a context with the current
 * one, runs a videoApp in it and lists it with the editor double; grab then runs one loop pass and
 * reads that window's pixels back. TearDown makes the main window current before the pool goes,
 * and only then closes every window.
 */
#include "OutputWindowTest.h"

#include <algorithm>
#include <cmath>

#include "ShapeFixtures.h"
#include "ofGraphics.h"
#include "ofUtils.h"

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

const std::string OutputWindowTest::kQuadrants = std::string(ZB_TEST_DATA_DIR) + "/quadrants64.png";
const std::string OutputWindowTest::kWhiteImage = std::string(ZB_TEST_DATA_DIR) + "/white16.png";

// Outside the frame every channel is -1. glReadPixels fills rows bottom-up, so top-down y is
// flipped: with height 120, y = 0 reads buffer row 119.
Rgba Frame::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1, -1};
    const unsigned char* p = rgba.data() + ((static_cast<size_t>(height - 1 - y) * width) + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// True only for a frame that has pixels and where each one is opaque black; an empty frame is not
// black.
bool Frame::isBlack() const {
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] || rgba[i + 1] || rgba[i + 2] || rgba[i + 3] != 255) return false;
    return !rgba.empty();
}

// Compares red, green and blue only; alpha is ignored.
bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

void OutputWindowTest::SetUp() {
    ZB_REQUIRE_DISPLAY();
    // Clears records left by earlier tests, since a new editor may sit at an address already used
    // as a key.
    editorDouble::reset();
    previousRoot = ofGetDataPathRoot();
    ofSetDataPathRoot(ZB_DATA_DIR);
    mainWindow = makeWindow(160, 120, "editor");
    ASSERT_TRUE(mainWindow);
    pool = std::make_unique<MpMediaPool>(&mapping);
}

void OutputWindowTest::TearDown() {
    if (!mainWindow) return;  // skipped, or no window could be made
    // So that the pool releases its textures with the main window's context current.
    ofGetMainLoop()->setCurrentWindow(mainWindow);
    pool.reset();  // its textures go while a context of theirs lives
    closeAllWindows();
    editorDouble::reset();
    ofSetDataPathRoot(previousRoot);
}

// Full screen takes the display's monitor; windowed opens at half the display's size on monitor 0
// and draws at scale 0.5, so a 1920x1080 display gives a 960x540 window. Returns an empty Opened
// when no window is made.
OutputWindowTest::Opened OutputWindowTest::openOutput(const MpDisplay& display, bool fullScreen, bool mappingSet,
                                                      bool withOwner) {
    ofGLFWWindowSettings s;
    if (fullScreen) {
        s.windowMode = OF_FULLSCREEN;
        s.monitor = display.index;
        s.decorated = false;
    } else {
        s.setSize(static_cast<int>(display.width * 0.5), static_cast<int>(display.height * 0.5));
        s.monitor = 0;
        s.decorated = true;
    }
    s.setGLVersion(3, 2);
    s.numSamples = 0;  // exact pixels at the edges
    s.shareContextWith = ofGetCurrentWindow();
    auto window = ofCreateWindow(s);
    if (!window) return {};
    window->setWindowTitle(display.label);

    auto app = std::make_shared<videoApp>();
    if (mappingSet) app->setMapping(&mapping);
    app->mediaPool = pool.get();
    app->displayId = display.id;
    if (withOwner) app->owner = &editor;
    if (!fullScreen) app->scale = 0.5f;
    ofRunApp(window, app);
    editorDouble::outputWindows(editor).push_back(window);
    return {window, app};
}

// The listener lives only while reader does, so it reads just this one loop pass.
Frame OutputWindowTest::grab(const std::shared_ptr<ofAppBaseWindow>& window) {
    Frame frame;
    // After every other draw listener, before the swap.
    auto reader = window->events().draw.newListener(
        [&](ofEventArgs&) {
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            frame.width = viewport[2];
            frame.height = viewport[3];
            frame.rgba.assign(static_cast<size_t>(frame.width) * frame.height * 4, 0);
            // Packed rows, so widths that are not a multiple of 4 read without padding.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        },
        1000);
    ofGetMainLoop()->loopOnce();
    return frame;
}

MpDisplay* OutputWindowTest::addDisplay(int x, int y, int width, int height, int index) {
    auto* display = new MpDisplay(x, y, width, height);
    display->index = index;
    // Numbered from 1 by the count before adding: the first display is "projector 1".
    display->label = "projector " + std::to_string(mapping.displays.size() + 1);
    mapping.addDisplay(display);
    return display;
}

MpShape* OutputWindowTest::addQuad(const std::shared_ptr<MpSource>& source, float w, float h, glm::vec2 corner,
                                   glm::vec2 size) {
    return addQuadShape(mapping, source, {0, 0, w, h},
                        {corner, corner + glm::vec2(size.x, 0), corner + size, corner + glm::vec2(0, size.y)});
}

std::shared_ptr<MpSource> OutputWindowTest::addImage(const std::string& path) {
    // Ids count from 1 in list order: the first source is "source-1".
    sources.add(new MpSourceImage("source-" + std::to_string(sources.sources.size() + 1), path));
    return sources.sources.back();
}

void OutputWindowTest::loadMedia() {
    ofGetMainLoop()->setCurrentWindow(mainWindow);
    pool->reload();
}
