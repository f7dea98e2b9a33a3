// Sources and the source list.
#include <gtest/gtest.h>

#include "mapping/MpSource.h"
#include "ofUtils.h"

// equals compares the concrete type and the locator: the path for images and videos, the name for
// Spout, and server plus app for Syphon. The id and the builtIn and internal flags are ignored.
TEST(MpSource, EqualityComparesTypeAndLocatorOnly) {
    MpSourceImage image("a", "/m/x.png"), sameImage("b", "/m/x.png"), otherImage("a", "/m/y.png");
    MpSourceVideo video("a", "/m/x.png");
    MpSourceSpout spout("s", "cam"), sameSpout("t", "cam");
    MpSourceSyphon syphon("y", "srv", "app"), sameSyphon("z", "srv", "app"), otherApp("y", "srv", "x"),
        otherServer("y", "x", "app");
    sameImage.builtIn = true;
    sameImage.internal = true;

    EXPECT_TRUE(image.equals(sameImage));
    EXPECT_FALSE(image.equals(otherImage));
    // An image and a video with the same path are unequal in both directions.
    EXPECT_FALSE(image.equals(video));
    EXPECT_FALSE(video.equals(image));
    EXPECT_TRUE(spout.equals(sameSpout));
    EXPECT_FALSE(spout.equals(image));
    EXPECT_TRUE(syphon.equals(sameSyphon));
    EXPECT_FALSE(syphon.equals(otherApp));
    EXPECT_FALSE(syphon.equals(otherServer));
}

TEST(MpSource, Names) {
    struct Case {
        std::shared_ptr<MpSource> source;
        std::string name;
    };
    const Case cases[] = {
        {std::make_shared<MpSourceImage>("i", "bare.png"), "bare.png"},
        {std::make_shared<MpSourceVideo>("v", "/home/ana/shows/loop.final.mp4"), "loop.final.mp4"},
        {std::make_shared<MpSourceVideo>("w", "D:\\shows\\loop.mp4"), "loop.mp4"},  // saved on Windows
        {std::make_shared<MpSourceImage>("u", "/bühne/bild 1.jpg"), "bild 1.jpg"},
        {std::make_shared<MpSourceSpout>("s", "Resolume Out"), "Resolume Out"},
        {std::make_shared<MpSourceSyphon>("y", "", ""), ":"},
        {std::make_shared<MpSourceSyphon>("y", "Main", "VDMX"), "Main:VDMX"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.source->getName(), c.name);
}

TEST(MpSourceList, Operations) {
    MpSourceList list;
    // The test pattern goes in first, so it sits at index 0 here.
    list.addTestPatternSource();
    list.add(new MpSourceSyphon("y1", "a", "b"));
    list.add(new MpSourceImage("dup", "/x.png"));
    list.add(new MpSourceImage("dup", "/x.png"));  // equal sources are appended all the same
    list.add(new MpSourceSyphon("y2", "c", "d"));
    ASSERT_EQ(list.sources.size(), 5u);

    auto pattern = list.findById("internal-pattern");
    ASSERT_TRUE(pattern);
    EXPECT_TRUE(pattern->builtIn);
    EXPECT_TRUE(std::static_pointer_cast<MpSourceImage>(pattern)->internal);
    EXPECT_EQ(std::static_pointer_cast<MpSourceImage>(pattern)->path, "test-pattern.png");
    EXPECT_EQ(list.sources[0], pattern);

    MpSourceImage probe("new", "/x.png");
    // findEqual returns the first equal source, here the first "dup" at index 2, whatever the
    // probe's id.
    EXPECT_EQ(list.findEqual(probe), list.sources[2]);
    EXPECT_EQ(list.findEqual(MpSourceVideo("v", "/x.png")), nullptr);

    // filterByType matches the lowercase type string exactly and keeps list order.
    auto syphons = list.filterByType("syphon");
    ASSERT_EQ(syphons.size(), 2u);
    EXPECT_EQ(syphons[0]->id, "y1");
    EXPECT_EQ(syphons[1]->id, "y2");
    EXPECT_TRUE(list.filterByType("Syphon").empty());

    // removeById drops every source with that id, so both "dup" entries go (5 to 3). An unknown id
    // changes nothing.
    list.removeById("dup");
    EXPECT_EQ(list.sources.size(), 3u);
    list.removeById("nothing");
    EXPECT_EQ(list.sources.size(), 3u);
    EXPECT_EQ(list.getSources(), list.sources);

    list.clear();
    EXPECT_EQ(list.findById("internal-pattern"), nullptr);
    // Sources are held by shared_ptr, so this copy outlives the list's own.
    EXPECT_TRUE(pattern);  // a holder keeps a source alive after it leaves the list
}

TEST(MpSource, ValidityOfImagesAndLiveSources) {
    const std::string fixture = std::string(ZB_TEST_DATA_DIR) + "/tiny.png";
    // Live sources report valid whatever their name. An image is valid only when its file exists.
    EXPECT_TRUE(MpSourceSpout("s", "nobody").isValid());
    EXPECT_TRUE(MpSourceSyphon("y", "", "").isValid());
    EXPECT_TRUE(MpSourceImage("i", fixture).isValid());
    EXPECT_FALSE(MpSourceImage("i", fixture + ".missing").isValid());

    // A relative path is looked up in the data folder only for the test pattern.
    std::string savedRoot = ofGetDataPathRoot();
    ofSetDataPathRoot(ZB_TEST_DATA_DIR);
    MpSourceImage relative("r", "tiny.png");
    // A non-internal relative path is not resolved against the data root, so it is not found.
    EXPECT_FALSE(relative.isValid());
    relative.internal = true;
    EXPECT_TRUE(relative.isValid());
    EXPECT_NE(ofToDataPath("tiny.png"), "tiny.png");  // resolution is on again
    // The data root is restored so that later tests see the original setting.
    ofSetDataPathRoot(savedRoot);
}
