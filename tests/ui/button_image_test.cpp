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

}  // namespace
