// The button's image: where the file is looked for, and what is left of the
// data path afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LogCapture.h"
#include "ofUtils.h"
#include "ofxDatGuiControls.h"

namespace fs = std::filesystem;

namespace {

// A working folder and a data folder that both hold a "pic.png": 2 x 2 in
// the working folder, 64 x 64 in the data folder.
class ButtonImage : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kit_image_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "work");
        fs::create_directories(root / "data");
        fs::copy_file(ZB_QUADRANTS_PNG, root / "work" / "pic.png");
        fs::copy_file(ZB_ICON_PNG, root / "data" / "pic.png");
        previousCwd = fs::current_path();
        fs::current_path(root / "work");
        previousRoot = ofGetDataPathRoot();
        ofSetDataPathRoot((root / "data").string());
    }
    void TearDown() override {
        ofSetDataPathRoot(previousRoot);
        fs::current_path(previousCwd);
        fs::remove_all(root);
    }
    fs::path root, previousCwd;
    std::string previousRoot;
};

TEST_F(ButtonImage, WithoutTheDataPathARelativePathIsTheWorkingFoldersAndResolutionIsBackAfterwards) {
    ofxDatGuiButton button("");
    EXPECT_FALSE(button.isImageLoaded());
    button.loadImage("pic.png", false);
    ASSERT_TRUE(button.isImageLoaded());
    EXPECT_EQ(button.getImage().getWidth(), 2);
    EXPECT_EQ(ofToDataPath("pic.png", true), (root / "data" / "pic.png").string());

    button.loadImage("pic.png", true);
    ASSERT_TRUE(button.isImageLoaded());
    EXPECT_EQ(button.getImage().getWidth(), 64);
    button.loadImage((root / "work" / "pic.png").string(), true);  // absolute: as given
    EXPECT_EQ(button.getImage().getWidth(), 2);
}

TEST_F(ButtonImage, AFailedLoadWarnsAndClearsTheFlagAndTheDataPathStillComesBack) {
    ofxDatGuiButton button("Surface");
    button.loadImage("pic.png", true);
    ASSERT_TRUE(button.isImageLoaded());
    LogCapture log;
    button.loadImage("missing.png", false);
    EXPECT_FALSE(button.isImageLoaded());
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "image load failed"));
    EXPECT_EQ(ofToDataPath("pic.png", true), (root / "data" / "pic.png").string());
}

// A full-HD picture is kept at 512 x 288, each pixel the mean of the area it
// covers: the flat bars and the black and white fields of the test pattern
// keep their colours. Pictures of 512 or less stay as they are (above).
TEST_F(ButtonImage, ALargePictureIsKeptShrunkToFiveHundredTwelvePixels) {
    ofImage full;
    ASSERT_TRUE(full.load(ZB_TEST_PATTERN_PNG));
    ASSERT_EQ(full.getWidth(), 1920);
    ofxDatGuiButton button("");
    button.loadImage(ZB_TEST_PATTERN_PNG, false);
    ASSERT_TRUE(button.isImageLoaded());
    const ofPixels& kept = button.getImage().getPixels();
    ASSERT_EQ(kept.getWidth(), 512u);
    ASSERT_EQ(kept.getHeight(), 288u);
    ASSERT_EQ(kept.getNumChannels(), 4u);
    // Where the full picture is flat over a 16 x 16 block, the kept pixel at
    // the same place has its colour.
    const unsigned char* f = full.getPixels().getData();
    const unsigned char* k = kept.getData();
    int compared = 0;
    for (std::size_t ky = 5; ky < 283; ky += 7)
        for (std::size_t kx = 5; kx < 507; kx += 7) {
            const std::size_t fx = kx * 1920 / 512, fy = ky * 1080 / 288;
            bool flat = true;
            for (std::size_t y = fy - 8; y < fy + 8 && flat; ++y)
                for (std::size_t x = fx - 8; x < fx + 8 && flat; ++x)
                    for (int c = 0; c < 4; ++c)
                        flat = flat && f[(y * 1920 + x) * 4 + c] == f[(fy * 1920 + fx) * 4 + c];
            if (!flat) continue;
            ++compared;
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(k[(ky * 512 + kx) * 4 + c], f[(fy * 1920 + fx) * 4 + c], 2) << kx << ", " << ky;
        }
    EXPECT_GT(compared, 1000);
}

}  // namespace
