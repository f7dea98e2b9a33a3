// ofxSpout2::Receiver and the media pool's reconnection pass, receiving from
// the sender tool into textures of a window on the test X server.
#include <cstring>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "SenderProcess.h"
#include "SpoutSender.h"
#include "TestPicture.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "mapping/ofxSpout2Receiver.h"
#include "ofUtils.h"

using namespace std::chrono_literals;

namespace {

const std::string kLost = "spout failed to receive texture";

// name padded with two-byte characters (and 'x' for an odd remainder) to
// exactly `bytes` bytes, so it ends on a character boundary.
std::string padded(std::string name, std::size_t bytes) {
    name += " ";
    while (name.size() + 2 <= bytes) name += "\xc3\xa9";  // é
    name.resize(bytes, 'x');
    return name;
}

std::vector<uint8_t> texturePixels(const ofTexture& texture) {
    ofPixels pixels;
    if (!texture.readToPixels(pixels)) return {};
    return std::vector<uint8_t>(pixels.getData(), pixels.getData() + pixels.getTotalBytes());
}

// The frame number of the whole test picture the texture holds, or -1.
long long shownFrame(const ofTexture& texture) {
    const std::vector<uint8_t> pixels = texturePixels(texture);
    uint32_t frame = 0;
    if (pixels.empty() || !zbspout::checkTestPicture(pixels.data(), uint32_t(texture.getWidth()),
                                                     uint32_t(texture.getHeight()), &frame))
        return -1;
    return frame;
}

// Runs `frame` (one frame of the main loop) until the texture shows a whole
// test picture other than frame `after`; its number, or -1 after 10 s.
template <class Frame>
long long receivePicture(const ofTexture& texture, Frame frame, long long after = -1) {
    long long shown = -1;
    waitFor([&] {
        frame();
        shown = shownFrame(texture);
        return shown >= 0 && shown != after;
    });
    return shown != after ? shown : -1;
}

class SpoutReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        window = makeWindow(64, 64);
        ASSERT_TRUE(window);
        log.clear();  // what opening the window said
    }
    void TearDown() override {
        receiver.reset();  // textures go while their context lives
        pool.reset();
        if (window) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            closeAllWindows();
        }
    }

    ofxSpout2::Receiver& connected(const std::string& name) {
        receiver = std::make_unique<ofxSpout2::Receiver>();
        receiver->setup();
        receiver->connect(name);
        return *receiver;
    }

    std::shared_ptr<ofAppBaseWindow> window;
    std::unique_ptr<ofxSpout2::Receiver> receiver;
    std::unique_ptr<MpMediaPool> pool;
    LogCapture log;
};

TEST_F(SpoutReceiverTest, StaysUnconnectedUntilTheSenderRunsThenReceivesItsPictures) {
    const std::string name = uniqueName("later");
    ofxSpout2::Receiver& r = connected(name);
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.texture.isAllocated());
    EXPECT_EQ(r.texture.getWidth(), 0);
    EXPECT_STREQ(r.senderName, name.c_str());
    // Unconnected, every call is harmless and quiet.
    r.updateTexture();
    r.bind();
    r.unbind();
    r.draw(0, 0);
    r.reconnect();
    EXPECT_FALSE(r.connected);
    EXPECT_TRUE(log.entries().empty());

    SenderProcess sender = SenderProcess::started(name, "64x40", {"--fps", "60"});
    ASSERT_TRUE(sender.listed());
    r.reconnect();
    ASSERT_TRUE(r.connected);
    EXPECT_EQ(r.texture.getWidth(), 64);
    EXPECT_EQ(r.texture.getHeight(), 40);

    // Whole pictures, exactly as sent, and they keep coming.
    const auto frame = [&] { r.updateTexture(); };
    const long long first = receivePicture(r.texture, frame);
    EXPECT_GE(first, 1);
    EXPECT_GT(receivePicture(r.texture, frame, first), 0);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());
}

TEST_F(SpoutReceiverTest, PoolPassConnectsASenderThatStartsLaterWithinAboutASecond) {
    const std::string name = uniqueName("pool");
    MpMapping mapping;
    auto source = std::make_shared<MpSourceSpout>("spout-source", name);
    auto* shape = new MpShape();
    shape->id = "shape";
    shape->source = source;
    mapping.addShape(shape);
    pool = std::make_unique<MpMediaPool>(&mapping);
    pool->reload();
    ASSERT_EQ(pool->receiversById.count(source->id), 1u);
    const ofxSpout2::Receiver& r = *pool->receiversById[source->id];

    // A reconnection pass without the sender: nothing, silently.
    ASSERT_TRUE(waitFor([&] {
        pool->update();
        return pool->lastSpoutCheck > 0;
    }));
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(pool->getWidth(source->id), 0);
    EXPECT_EQ(pool->getHeight(source->id), 0);
    EXPECT_TRUE(log.entries().empty());

    SenderProcess sender = SenderProcess::started(name, "48x30", {"--fps", "60"});
    ASSERT_TRUE(sender.listed());
    // Frames until the next pass, which must connect it. That pass comes
    // about a second after the one before: at the first frame later than
    // that. Measured on the clock the pool reads, around the frames that
    // really ran: the frame before the pass began at or before passBefore + 1 s.
    const float passBefore = pool->lastSpoutCheck;
    float frameBegan = 0, previousFrameBegan = 0;
    ASSERT_TRUE(waitFor([&] {
        previousFrameBegan = frameBegan;
        frameBegan = ofGetElapsedTimef();
        pool->update();
        return pool->lastSpoutCheck != passBefore;
    }));
    const float frameEnded = ofGetElapsedTimef();
    EXPECT_TRUE(r.connected);
    if (previousFrameBegan > 0) {  // else the pass was due at the first frame
        EXPECT_LE(pool->lastSpoutCheck - passBefore, 1.0f + (frameEnded - previousFrameBegan) + 1e-3f);
    }
    EXPECT_EQ(pool->getWidth(source->id), 48);
    EXPECT_EQ(pool->getHeight(source->id), 30);
    EXPECT_GE(receivePicture(r.texture, [&] { pool->update(); }), 1);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());
}

TEST_F(SpoutReceiverTest, SizeChangeReallocatesTheTexture) {
    // The tool keeps its size, so this sender changes size in-process.
    const std::string name = uniqueName("resize");
    const auto picture = [](uint32_t w, uint32_t h, uint64_t frame) {
        std::vector<uint8_t> p(std::size_t(w) * h * 4);
        zbspout::drawTestPicture(p.data(), w, h, frame);
        return p;
    };
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(name.c_str(), 16, 8));
    ASSERT_TRUE(sender.SendImage(picture(16, 8, 1).data(), 16, 8));
    ofxSpout2::Receiver& r = connected(name);
    ASSERT_TRUE(r.connected);
    r.updateTexture();
    EXPECT_EQ(texturePixels(r.texture), picture(16, 8, 1));

    ASSERT_TRUE(sender.SendImage(picture(40, 24, 2).data(), 40, 24));
    r.updateTexture();  // the new size is reported
    EXPECT_EQ(r.texture.getWidth(), 40);
    EXPECT_EQ(r.texture.getHeight(), 24);
    r.updateTexture();  // and filled
    EXPECT_EQ(texturePixels(r.texture), picture(40, 24, 2));
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());
}

struct StopCase {
    const char* label;
    int signal;               // how the sender stops
    const char* restartSize;  // the size it comes back at
    int width, height;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.label;
}

class SpoutReceiverStops : public SpoutReceiverTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SpoutReceiverStops, KeepsTheLastFrameWarnsEachFrameAndResumesByItself) {
    const StopCase c = GetParam();
    const std::string name = uniqueName("stops");
    auto sender = std::make_unique<SenderProcess>(SenderProcess::started(name, "64x40", {"--fps", "60"}));
    ASSERT_TRUE(sender->listed());
    ofxSpout2::Receiver& r = connected(name);
    ASSERT_TRUE(r.connected);
    ASSERT_GE(receivePicture(r.texture, [&] { r.updateTexture(); }), 1);
    const std::vector<uint8_t> last = texturePixels(r.texture);
    const long long lastFrame = shownFrame(r.texture);
    log.clear();

    sender->stop(c.signal);
    sender.reset();
    for (int frame = 0; frame < 3; ++frame) r.updateTexture();
    EXPECT_EQ(log.messages(OF_LOG_WARNING), std::vector<std::string>(3, kLost));
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(texturePixels(r.texture), last);

    // Back under the same name: updateTexture alone picks it up, no reconnect().
    SenderProcess again = SenderProcess::started(name, c.restartSize, {"--fps", "60"});
    ASSERT_TRUE(again.listed());
    EXPECT_GE(receivePicture(
                  r.texture, [&] { r.updateTexture(); }, lastFrame),
              1);
    EXPECT_EQ(r.texture.getWidth(), c.width);
    EXPECT_EQ(r.texture.getHeight(), c.height);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Stops, SpoutReceiverStops,
                         ::testing::Values(StopCase{"Terminated", SIGTERM, "64x40", 64, 40},
                                           StopCase{"KilledAndBackAtAnotherSize", SIGKILL, "48x30", 48, 30}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.label);
                         });

// The name given to connect, and the running sender it must reach.
struct NameCase {
    const char* label;
    std::size_t senderBytes;  // length of the sender's name
    std::string (*given)(const std::string& senderName);
    bool cut;  // a warning that the name was cut
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class SpoutReceiverNames : public SpoutReceiverTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SpoutReceiverNames, ConnectsToTheRightSender) {
    const NameCase c = GetParam();
    // An older sender first: the empty name must take the newer, active one.
    SenderProcess older = SenderProcess::started(uniqueName("older"), "16x8");
    const std::string name = padded(uniqueName("name"), c.senderBytes);
    SenderProcess sender = SenderProcess::started(name, "48x24", {"--fps", "60"});
    ASSERT_TRUE(older.listed());
    ASSERT_TRUE(sender.listed());

    ofxSpout2::Receiver& r = connected(c.given(name));
    ASSERT_TRUE(r.connected);
    EXPECT_STREQ(r.senderName, name.c_str());
    EXPECT_EQ(r.texture.getWidth(), 48);
    EXPECT_EQ(r.texture.getHeight(), 24);
    EXPECT_GE(receivePicture(r.texture, [&] { r.updateTexture(); }), 1);
    EXPECT_EQ(log.messages(OF_LOG_WARNING, "ofxSpout2::Receiver").size(), c.cut ? 1u : 0u);
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), c.cut ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SpoutReceiverNames,
    ::testing::Values(NameCase{"EmptyMeansTheActiveSender", 40,
                               [](const std::string&) { return std::string(); }, false},
                      NameCase{"Exactly255Bytes", 255, [](const std::string& n) { return n; }, false},
                      // Byte 255 is inside the first "€": the cut falls before it.
                      NameCase{"LongerIsCutOnACharacterBoundary", 254,
                               [](const std::string& n) { return n + "\xe2\x82\xac\xe2\x82\xac"; }, true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// How connect cuts a long name; no sender has these names, so no X server is needed.
struct CutCase {
    const char* label;
    std::size_t ascii;  // leading ASCII bytes
    const char* tail;
    std::size_t kept;  // bytes left in senderName
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.label;
}

class SpoutReceiverNameCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(SpoutReceiverNameCut, NeverOverflowsAndNeverSplitsACharacter) {
    const CutCase c = GetParam();
    std::string name = uniqueName("cut") + " ";
    name.resize(c.ascii, 'a');
    name += c.tail;
    LogCapture log;
    ofxSpout2::Receiver r;
    r.setup();
    // Not zeros, so that a missing terminator shows.
    std::memset(r.senderName, 0x7f, sizeof r.senderName);
    r.connect(name);
    EXPECT_EQ(std::strlen(r.senderName), c.kept);
    EXPECT_EQ(std::string(r.senderName), name.substr(0, c.kept));
    EXPECT_FALSE(r.connected);
    const std::vector<std::string> warnings = log.messages(OF_LOG_WARNING);
    ASSERT_EQ(warnings.size(), c.kept < name.size() ? 1u : 0u);
    if (!warnings.empty()) {
        EXPECT_NE(warnings[0].find(name.substr(0, c.kept)), std::string::npos) << warnings[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SpoutReceiverNameCut,
    ::testing::Values(CutCase{"Ascii255Fits", 255, "", 255}, CutCase{"Ascii256", 256, "", 255},
                      CutCase{"TwoByteCharacterAcross255", 254, "\xc3\xa9", 254},
                      CutCase{"ThreeByteCharacterAcross255", 253, "\xe2\x82\xac", 253},
                      CutCase{"FourByteCharacterAcross255", 252, "\xf0\x9f\x98\x80", 252},
                      CutCase{"FourByteCharacterEndingAt255", 251, "\xf0\x9f\x98\x80xyz", 255},
                      CutCase{"FarTooLong", 1000, "", 255}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.label); });

}  // namespace
