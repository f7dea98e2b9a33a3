// The icons in data/ are what make-icons draws, at the sizes their buttons
// are drawn at twice, and each mode's two looks differ.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ofImage.h"
#include "ofPixels.h"
#include "TempFolder.h"
#include "TiedChild.h"

namespace fs = std::filesystem;

namespace {

// Each committed icon's file name with the width and height in pixels, both equal, that the drawn
// icon must have.
struct IconCase {
    const char* name;
    int size;
};
const IconCase kIcons[] = {
    {"icon_A.png", 120},    {"icon_A02b.png", 120},  {"icon_B.png", 120},        {"icon_B02b.png", 120},
    {"icon_plus.png", 80}, {"icon_sqare.png", 80}, {"icon_triangle.png", 80},
};

// Compares sizes first, then four bytes per pixel from the start of each buffer, so a 120 x 120
// icon compares 120 * 120 * 4 = 57,600 bytes.
bool samePixels(const ofPixels& a, const ofPixels& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
    const size_t n = a.getWidth() * a.getHeight() * 4;
    return std::equal(a.getData(), a.getData() + n, b.getData());
}

class IconsTest : public ::testing::Test {
protected:
    // Draws a fresh set of icons into a new temporary folder by running make-icons through the
    // shell. Both paths are single-quoted so spaces in them stay whole. The empty-path check keeps
    // the tool from running without a folder, and a non-zero exit stops the test before any icon
    // is read.
    void SetUp() override {
        const std::filesystem::path pattern = makeTempFolder("zb-icons");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern;
        const std::string command = std::string("'") + ZB_MAKE_ICONS + "' '" + dir_.string() + "'";
        ASSERT_EQ(tied::shell(command), 0) << command;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// Each drawn icon must be square at its listed size and match the copy in data/ pixel for pixel.
TEST_F(IconsTest, CommittedIconsAreWhatTheToolDraws) {
    for (const IconCase& c : kIcons) {
        SCOPED_TRACE(c.name);
        ofPixels drawn, committed;
        ASSERT_TRUE(ofLoadImage(drawn, (dir_ / c.name).string()));
        ASSERT_TRUE(ofLoadImage(committed, std::string(ZB_DATA_DIR) + "/" + c.name));
        EXPECT_EQ(drawn.getWidth(), static_cast<size_t>(c.size));
        EXPECT_EQ(drawn.getHeight(), static_cast<size_t>(c.size));
        EXPECT_TRUE(samePixels(drawn, committed)) << "run make-icons data to draw them again";
    }
}

// Compares the tool's plain icon of a mode with its "02b" look.
TEST_F(IconsTest, TheModeThatIsOnLooksDifferent) {
    for (const char* mode : {"A", "B"}) {
        SCOPED_TRACE(mode);
        ofPixels off, on;
        ASSERT_TRUE(ofLoadImage(off, (dir_ / ("icon_" + std::string(mode) + ".png")).string()));
        ASSERT_TRUE(ofLoadImage(on, (dir_ / ("icon_" + std::string(mode) + "02b.png")).string()));
        EXPECT_FALSE(samePixels(off, on));
    }
}

}  // namespace
