// Output windows opened the way the editor opens them, on the test X
// server, with their frames read back as the main loop draws them.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "EditorDouble.h"
#include "GlTestSupport.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "output/videoApp.h"

// A frame of one window, as it stood when its draw event had run and
// before the buffers were swapped.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // bottom row first, as GL reads it

    Rgba at(int x, int y) const;  // y counted from the top
    bool isBlack() const;         // every pixel opaque black
};

// Within `tolerance` on each colour channel (filtering at texel borders).
bool near(const Rgba& a, const Rgba& b, int tolerance = 8);

extern const Rgba kRed, kGreen, kBlue, kWhite, kBlack;

class OutputWindowTest : public ::testing::Test {
protected:
    // Skips without an X server; then opens the editor's main window, in
    // whose context the media pool loads its textures.
    void SetUp() override;
    void TearDown() override;

    // Opens the output window of `display` as the editor's output-window
    // command does: full screen on the display's monitor, or a decorated
    // desktop window at half the display's size; sharing the current
    // window's GL objects; titled with the label; its app filled in and run,
    // and the window appended to the editor's list. Null if it could not be
    // made. `mappingSet` false leaves setMapping uncalled; `withOwner` false
    // leaves owner null.
    struct Opened {
        std::shared_ptr<ofAppBaseWindow> window;
        std::weak_ptr<videoApp> app;
    };
    Opened openOutput(const MpDisplay& display, bool fullScreen, bool mappingSet = true, bool withOwner = true);

    // Runs one pass of the main loop and returns what `window` drew in it.
    Frame grab(const std::shared_ptr<ofAppBaseWindow>& window);

    MpDisplay* addDisplay(int x, int y, int width, int height, int index = 0);
    // A quad shape showing all of `source` (w x h pixels) on the canvas
    // rectangle from `corner`, size x size.
    MpShape* addQuad(const std::shared_ptr<MpSource>& source, float w, float h, glm::vec2 corner, glm::vec2 size);
    std::shared_ptr<MpSource> addImage(const std::string& path);
    // Loads the media of the shapes added so far, in the current context.
    void loadMedia();

    EditorDouble editor;
    std::shared_ptr<ofAppBaseWindow> mainWindow;
    MpMapping mapping;
    MpSourceList sources;
    std::unique_ptr<MpMediaPool> pool;
    std::string previousRoot;

    static const std::string kQuadrants;   // 64 x 64: red green / blue white
    static const std::string kWhiteImage;  // 16 x 16 white
};
