// SpoutReceiver into GL textures, on a hidden window of the test X server.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "SenderProcess.h"
#include "SpoutReceiver.h"
#include "SpoutSender.h"
#include "TestPicture.h"

using namespace std::chrono_literals;

namespace {

// Tests SpoutReceiver copying frames into GL textures, using one hidden 64x64 GLFW window with a
// GL 3.2 core context that is created once per suite and shared through window. Each test skips
// while window is null. TearDown deletes the textures made through texture() and fails the test if
// any GL error was left behind. Frames come either from a SenderProcess child or from an
// in-process SpoutSender. pixels() reads a texture back and picture() builds the expected test
// picture, optionally with its rows flipped, so the two compare byte for byte.
GLFWwindow* window = nullptr;

class SpoutReceiverGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without DISPLAY or a working glfwInit, window stays null and every test in the suite
        // skips in SetUp.
        if (!std::getenv("DISPLAY") || !glfwInit()) return;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        window = glfwCreateWindow(64, 64, "spout test", nullptr, nullptr);
        if (!window) return;
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;  // core profiles need it to find the modern entry points
        // On failure the window is destroyed and nulled, so the tests skip instead of calling GL
        // entry points that were never loaded.
        if (glewInit() != GLEW_OK) {
            glfwDestroyWindow(window);
            window = nullptr;
        }
        glGetError();  // glewInit leaves GL_INVALID_ENUM behind on core profiles
    }
    static void TearDownTestSuite() {
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        glfwTerminate();
    }
    void SetUp() override {
        if (!window) GTEST_SKIP() << "needs an X server (DISPLAY) with GL 3.2";
    }
    void TearDown() override {
        for (GLuint t : textures_) glDeleteTextures(1, &t);
        if (window) {
            // Only checked when a context exists. This catches errors raised by the receiver as
            // well as by the test.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }

    GLuint texture(GLenum target, unsigned w, unsigned h) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(target, t);
        // A non-mipmap minifying filter makes the single level 0 a complete texture.
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // Storage is allocated with no data, so its contents are undefined until the receiver
        // writes them.
        glTexImage2D(target, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(target, 0);
        textures_.push_back(t);
        return t;
    }

    static std::pair<GLint, GLint> storageSize(GLenum target, GLuint t) {
        GLint w = 0, h = 0;
        glBindTexture(target, t);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(target, 0);
        return {w, h};
    }

    // Row 0 of the texture first.
    static std::vector<uint8_t> pixels(GLenum target, GLuint t) {
        // The size comes from the texture's own storage rather than from the caller, so a readback
        // after reallocation returns the new size.
        const auto [w, h] = storageSize(target, t);
        std::vector<uint8_t> out(std::size_t(w) * h * 4);
        glBindTexture(target, t);
        // Rows of RGBA bytes are always a multiple of 4 bytes long, so there is no padding and out
        // holds exactly w*h*4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(target, 0);
        return out;
    }

    static std::vector<uint8_t> picture(unsigned w, unsigned h, uint64_t frame, bool flipped = false) {
        std::vector<uint8_t> p(std::size_t(w) * h * 4);
        zbspout::drawTestPicture(p.data(), w, h, frame);
        // Swaps row y with row h-1-y for the first h/2 rows. With h=8 that pairs 0↔7 through 3↔4;
        // an odd h leaves the middle row in place.
        if (flipped)
            for (unsigned y = 0; y < h / 2; ++y)
                std::swap_ranges(p.begin() + long(y * w * 4), p.begin() + long((y + 1) * w * 4),
                                 p.begin() + long((h - 1 - y) * w * 4));
        return p;
    }

private:
    std::vector<GLuint> textures_;
};

TEST_F(SpoutReceiverGl, FramesOfAnotherProcessArriveWholeAndLeaveTheCallersStateAlone) {
    const std::string sender = uniqueName("tool");
    SenderProcess p = SenderProcess::started(sender, "64x40", {"--fps", "60"});
    ASSERT_TRUE(p.listed());
    SpoutReceiver receiver;
    char name[256];
    // The receiver takes a writable char buffer; the last check of the test confirms the name in
    // it is unchanged.
    std::strcpy(name, sender.c_str());
    unsigned w = 0, h = 0;
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 40u);
    const GLuint tex = texture(GL_TEXTURE_2D, w, h);
    const GLuint other = texture(GL_TEXTURE_2D, 1, 1);

    // Two different frames, each exactly the picture that was sent.
    std::set<uint32_t> frames;
    bool allTrue = true, stateKept = true;
    // Polls every 5 ms for up to 10 s until two distinct frames have arrived.
    waitFor(
        [&] {
            // A different texture and a non-default unpack alignment are set before each receive,
            // so stateKept shows whether the receiver restores the caller's binding and alignment.
            glBindTexture(GL_TEXTURE_2D, other);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
            allTrue &= receiver.ReceiveTexture(name, w, h, tex, GL_TEXTURE_2D);
            GLint bound = 0, alignment = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            stateKept &= GLuint(bound) == other && alignment == 8;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            const std::vector<uint8_t> got = pixels(GL_TEXTURE_2D, tex);
            uint32_t frame = 0;
            // A torn or partial frame fails the check and is not recorded, so two entries mean two
            // whole, different frames.
            if (zbspout::checkTestPicture(got.data(), 64, 40, &frame)) frames.insert(frame);
            return frames.size() >= 2;
        },
        10s);
    EXPECT_GE(frames.size(), 2u);
    EXPECT_TRUE(allTrue);
    EXPECT_TRUE(stateKept);
    EXPECT_EQ(std::string(name), sender);
}

struct TargetCase {
    GLenum target;
    bool invert;
    const char* label;
};
// gtest uses this to print the parameter as its label.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

class SpoutReceiverTargets : public SpoutReceiverGl, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(SpoutReceiverTargets, SizeChangeIsReportedAndThenTheTextureIsReallocated) {
    const auto [target, invert, label] = GetParam();
    const std::string senderName = uniqueName("size");
    SpoutSender sender;
    ASSERT_TRUE(sender.CreateSender(senderName.c_str(), 16, 8));
    ASSERT_TRUE(sender.SendImage(picture(16, 8, 1).data(), 16, 8));

    SpoutReceiver receiver;
    char name[256];
    std::strcpy(name, senderName.c_str());
    unsigned w = 0, h = 0;
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    const GLuint tex = texture(target, w, h);
    ASSERT_TRUE(receiver.ReceiveTexture(name, w, h, tex, target, invert));
    EXPECT_EQ(pixels(target, tex), picture(16, 8, 1, invert));

    ASSERT_TRUE(sender.SendImage(picture(40, 24, 2).data(), 40, 24));
    // The sender is now 40x24: this call returns true and updates w and h, but it leaves tex
    // untouched, as the next check shows.
    ASSERT_TRUE(receiver.ReceiveTexture(name, w, h, tex, target, invert));
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 24u);
    EXPECT_EQ(pixels(target, tex), picture(16, 8, 1, invert)) << "nothing is copied with the report";

    // With w and h already updated, this call reallocates tex at the new size and copies the frame
    // into it.
    ASSERT_TRUE(receiver.ReceiveTexture(name, w, h, tex, target, invert));
    EXPECT_EQ(storageSize(target, tex), std::make_pair(GLint(40), GLint(24)));
    EXPECT_EQ(pixels(target, tex), picture(40, 24, 2, invert));
}

INSTANTIATE_TEST_SUITE_P(Targets, SpoutReceiverTargets,
                         ::testing::Values(TargetCase{GL_TEXTURE_2D, false, "Texture2D"},
                                           TargetCase{GL_TEXTURE_RECTANGLE, false, "Rectangle"},
                                           TargetCase{GL_TEXTURE_2D, true, "Texture2DInverted"}),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.label); });

TEST_F(SpoutReceiverGl, StoppedSenderKeepsTheLastFrameAndARestartResumes) {
    const std::string senderName = uniqueName("restart");
    auto sender = std::make_unique<SpoutSender>();
    ASSERT_TRUE(sender->CreateSender(senderName.c_str(), 16, 8));
    ASSERT_TRUE(sender->SendImage(picture(16, 8, 1).data(), 16, 8));
    SpoutReceiver receiver;
    char name[256];
    std::strcpy(name, senderName.c_str());
    unsigned w = 0, h = 0;
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    const GLuint tex = texture(GL_TEXTURE_2D, w, h);
    ASSERT_TRUE(receiver.ReceiveTexture(name, w, h, tex, GL_TEXTURE_2D));

    // After the sender is gone, receives fail and the receiver reports itself disconnected. The
    // loop runs twice so that the second attempt follows a ReleaseReceiver.
    sender.reset();
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_FALSE(receiver.ReceiveTexture(name, w, h, tex, GL_TEXTURE_2D));
        EXPECT_FALSE(receiver.IsConnected());
        receiver.ReleaseReceiver();
    }
    // Failed receives leave the last frame that arrived in the texture.
    EXPECT_EQ(pixels(GL_TEXTURE_2D, tex), picture(16, 8, 1));

    // Back under the same name: the receiving call itself opens it again.
    SpoutSender again;
    ASSERT_TRUE(again.CreateSender(senderName.c_str(), 16, 8));
    ASSERT_TRUE(again.SendImage(picture(16, 8, 3).data(), 16, 8));
    int calls = 0;
    bool allTrue = true;
    // Allows at most three calls and stops as soon as the texture holds frame 3; every call made
    // must return true.
    while (calls < 3 && pixels(GL_TEXTURE_2D, tex) != picture(16, 8, 3)) {
        allTrue &= receiver.ReceiveTexture(name, w, h, tex, GL_TEXTURE_2D);
        ++calls;
    }
    EXPECT_TRUE(allTrue);
    EXPECT_EQ(pixels(GL_TEXTURE_2D, tex), picture(16, 8, 3));
    EXPECT_TRUE(receiver.IsConnected());
}

}  // namespace
