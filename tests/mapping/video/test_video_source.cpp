// Whether a video source's file opens, by loading it once.
#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "TestClips.h"
#include "mapping/MpSource.h"
#include "ofUtils.h"

namespace {

class VideoSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clips = std::make_unique<testclips::ClipFolder>();
        if (!clips->ready()) return;
        testclips::writeFile(clips->dir() / "text.mp4", "This is a text file, not a video.\n");
        // ffmpeg writes the MP4 index at the end: the first half has none.
        const std::string mp4 = testclips::readFile(clips->dir() / "count.mp4");
        testclips::writeFile(clips->dir() / "truncated.mp4", mp4.substr(0, mp4.size() / 2));
        testclips::writeFile(clips->dir() / "empty.webm", "");
        std::filesystem::create_directories(clips->dir() / "folder.mp4");
    }
    static void TearDownTestSuite() { clips.reset(); }
    void SetUp() override { ASSERT_TRUE(clips->ready()) << clips->problem(); }
    static std::unique_ptr<testclips::ClipFolder> clips;
};
std::unique_ptr<testclips::ClipFolder> VideoSourceTest::clips;

std::size_t warnings(const LogCapture& log) {
    std::size_t n = 0;
    for (const LogCapture::Entry& e : log.entries()) n += e.level >= OF_LOG_WARNING;
    return n;
}

TEST_F(VideoSourceTest, AClipValidatesAndAnUnusableFileDoesNot) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {{"count.mp4", true},      {"count.webm", true}, {"missing.mp4", false},
                          {"text.mp4", false},      {"empty.webm", false}, {"truncated.mp4", false},
                          {"folder.mp4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(MpSourceVideo("v", clips->path(c.name)).isValid(), c.valid);
        // The check adds no message of its own: only the player's one warning
        // about a file that does not open.
        EXPECT_EQ(warnings(log), c.valid ? 0u : 1u);
    }
}

TEST_F(VideoSourceTest, ARelativePathIsInTheDataFolder) {
    // Unlike an image's, a video's relative path resolves against the data folder.
    const std::string root = ofGetDataPathRoot();
    ofSetDataPathRoot(clips->dir().string());
    EXPECT_TRUE(MpSourceVideo("v", "count.webm").isValid());
    EXPECT_FALSE(MpSourceVideo("v", "count.webm.missing").isValid());
    EXPECT_NE(ofToDataPath("x.mp4"), "x.mp4");  // resolution is still on
    ofSetDataPathRoot(root);
}

}  // namespace
