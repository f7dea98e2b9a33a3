// ofShader from a data folder: default attributes and matrices, uniforms of
// every kind the program sets, and the errors a user gets for bad files.
#include <memory>
#include <string>
#include <utility>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ofGraphics.h"
#include "ofShader.h"
#include "ofTexture.h"
#include "ofUtils.h"

namespace {

class GlShaderTest : public BlackWindowTest {
protected:
    GlShaderTest() : BlackWindowTest(200, 100, ZB_GL_TEST_DATA) {}
};

TEST_F(GlShaderTest, LoadsByNameAndDrawsWithTheRenderersMatricesAndItsUniforms) {
    ofShader shader;
    ASSERT_TRUE(shader.load("tint"));
    EXPECT_EQ(shader.getAttributeLocation("position"), 0);
    EXPECT_EQ(shader.getAttributeLocation("texcoord"), 3);

    // Blue on the left texel, black on the right: shows the texture
    // coordinates arriving and the sampler pointing at unit 1.
    const unsigned char texels[] = {0, 0, 255, 255, 0, 0, 0, 255};
    ofTexture overlay;
    overlay.allocate(2, 1, GL_RGBA);
    overlay.setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);
    overlay.loadData(texels, 2, 1, GL_RGBA);

    ofSetColor(255, 0, 0);  // globalColor.r = 1
    ofTranslate(20, 10);
    shader.begin();
    shader.setUniform1f("gain", 0.6f);
    const float offsets[] = {0.9f, 0.9f, 0.25f, 0.0f};
    shader.setUniform2fv("offsets", offsets, 2);
    shader.setUniformTexture("overlay", overlay, 1);
    ofDrawRectangle(0, 0, 80, 40);  // lands at (20, 10) to (100, 50)
    shader.end();

    auto near = [](Rgba got, Rgba want) {
        return std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && got.b == want.b && got.a == want.a;
    };
    EXPECT_PRED2(near, windowPixel(30, 30), (Rgba{153, 64, 255, 255}));
    EXPECT_PRED2(near, windowPixel(90, 30), (Rgba{153, 64, 0, 255}));
    EXPECT_EQ(windowPixel(15, 30), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(windowPixel(30, 55), (Rgba{0, 0, 0, 255}));

    // After end the default shader draws again, with the current colour.
    ofDrawRectangle(120, 0, 10, 10);
    EXPECT_EQ(windowPixel(145, 15), (Rgba{255, 0, 0, 255}));
}

// Shaders loaded from the same files share one GL program, yet each keeps
// the uniforms it set and sees link-time values for those it never set.
TEST_F(GlShaderTest, ShadersFromTheSameFilesShareAProgramButNotTheirUniforms) {
    // Red = 255 * gain, green = 255 * offsets[1].x.
    auto drawWith = [](const ofShader& s) {
        ofSetColor(255, 0, 0);
        s.begin();
        ofDrawRectangle(0, 0, 10, 10);
        s.end();
        return windowPixel(5, 5);
    };
    auto rg = [](Rgba p) { return std::make_pair(p.r, p.g); };
    auto a = std::make_unique<ofShader>();
    ofShader b;
    ASSERT_TRUE(a->load("tint"));
    ASSERT_TRUE(b.load("tint"));
    EXPECT_EQ(a->getProgram(), b.getProgram());

    const float offsets[] = {0.9f, 0.9f, 0.25f, 0.0f};
    a->begin();
    a->setUniform1f("gain", 0.6f);
    a->setUniform2fv("offsets", offsets, 2);
    a->end();
    b.begin();
    b.setUniform1f("gain", 0.2f);
    b.end();

    EXPECT_EQ(rg(drawWith(*a)), std::make_pair(153, 64));
    EXPECT_EQ(rg(drawWith(b)), std::make_pair(51, 0));  // offsets: never set by b
    EXPECT_EQ(rg(drawWith(*a)), std::make_pair(153, 64));

    ofShader fresh;
    ASSERT_TRUE(fresh.load("tint"));
    EXPECT_EQ(rg(drawWith(fresh)), std::make_pair(0, 0));

    // The program outlives the shader that linked it.
    a.reset();
    EXPECT_EQ(rg(drawWith(b)), std::make_pair(51, 0));
}

TEST_F(GlShaderTest, BadFilesAreReportedByNameAndTheShaderStaysHarmless) {
    struct Case {
        const char* name;
        const char* vert;
        const char* frag;
        const char* mentions;  // in the one error
        const char* reason;
    };
    const Case cases[] = {
        {"missing file", "nothing.vert", "nothing.frag", "nothing.vert", "cannot read"},
        {"compile error", "tint.vert", "broken.frag", "broken.frag", "does not compile"},
        {"link error", "tint.vert", "mismatch.frag", "tint.vert", "does not link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ofShader shader;
        EXPECT_FALSE(shader.load(c.vert, c.frag));
        EXPECT_FALSE(shader.isLoaded());
        const auto errors = log.messages(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        if (c.reason != std::string("cannot read")) {
            // The driver's own words follow.
            EXPECT_GT(errors[0].size(), errors[0].find(c.reason) + std::string(c.reason).size() + 5) << errors[0];
        }

        startFrame(window);
        ofSetColor(0, 255, 0);
        shader.begin();
        shader.setUniform1f("gain", 1.0f);
        ofDrawRectangle(0, 0, 10, 10);
        shader.end();
        EXPECT_EQ(windowPixel(5, 5), (Rgba{0, 255, 0, 255}));
        EXPECT_EQ(log.messages(OF_LOG_ERROR).size(), 1u);
    }
}

}  // namespace
