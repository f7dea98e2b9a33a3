// ofImage's texture: uploaded after load, drawn upright, one per copy.
#include <string>

#include "GlTestSupport.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofUtils.h"

namespace {

// Checks that an ofImage's texture appears once a window exists, even when the pixels were loaded
// before any window. It also checks that the image draws upright, that a copy gets a texture of
// its own, and that the texture follows reloads, setUseTexture and clear. SetUp points the data
// root at the test data, and TearDown closes every window and restores the previous root.
const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kYellow{255, 255, 0, 255};

class GlImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        previousRoot = ofGetDataPathRoot();
        ofSetDataPathRoot(ZB_GL_TEST_DATA);
    }
    void TearDown() override {
        closeAllWindows();
        ofSetDataPathRoot(previousRoot);
    }
    // Clears to opaque black, so any pixel that was not drawn compares equal to kBlack.
    void frame() {
        window->renderer()->setBackgroundColor(0, 0, 0, 255);
        startFrame(window);
    }

    std::string previousRoot;
    std::shared_ptr<ofAppBaseWindow> window;
};

TEST_F(GlImageTest, LoadedBeforeAnyWindowItDrawsUprightOnceOneExistsAndACopyHasItsOwnTexture) {
    // No window is open during the load, so the correct draw below shows the upload waited for
    // one.
    closeAllWindows();
    ofImage image;
    ASSERT_TRUE(image.load("quadrants.png"));  // red, green / blue, white
    window = makeWindow(200, 200);
    ASSERT_TRUE(window);
    frame();
    image.draw(50, 50, 100, 100);
    // Near the outer corners, where linear filtering meets only one texel.
    EXPECT_EQ(windowPixel(55, 55), kRed);
    EXPECT_EQ(windowPixel(145, 55), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(windowPixel(55, 145), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(windowPixel(145, 145), (Rgba{255, 255, 255, 255}));

    // Only the copy's pixel changes and only its texture is updated: the original still draws red
    // at (5, 5) while the copy draws black at (105, 5).
    ofImage copy = image;
    copy.getPixels().setColor(0, 0, ofColor::black);
    copy.update();
    frame();
    image.draw(0, 0, 100, 100);
    copy.draw(100, 0, 100, 100);
    EXPECT_EQ(windowPixel(5, 5), kRed);
    EXPECT_EQ(windowPixel(105, 5), kBlack);
    EXPECT_NE(copy.getTexture().getTextureData().textureID, image.getTexture().getTextureData().textureID);
}

TEST_F(GlImageTest, TheTextureFollowsReloadsAndGoesWithClearOrWhenNotUsed) {
    window = makeWindow(100, 100);
    ASSERT_TRUE(window);
    ofImage image;
    ASSERT_TRUE(image.load("quadrants.png"));
    ASSERT_TRUE(image.load("yellow.png"));
    EXPECT_EQ(image.getTexture().getWidth(), 3.0f);
    frame();
    image.draw(10, 10);  // its own size: 3 x 1
    EXPECT_EQ(windowPixel(11, 10), kYellow);
    // The image covers columns 10 to 12 of row 10 only, so column 13 and row 11 stay black.
    EXPECT_EQ(windowPixel(13, 10), kBlack);
    EXPECT_EQ(windowPixel(11, 11), kBlack);

    // With no texture the draw leaves the window black.
    image.setUseTexture(false);
    EXPECT_FALSE(image.getTexture().isAllocated());
    frame();
    image.draw(10, 10, 50, 50);
    EXPECT_EQ(windowPixel(20, 20), kBlack);

    image.setUseTexture(true);
    EXPECT_TRUE(image.getTexture().isAllocated());
    // clear() releases the texture even after it was turned back on.
    image.clear();
    EXPECT_FALSE(image.getTexture().isAllocated());
}

}  // namespace
