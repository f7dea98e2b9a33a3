// The media pool and shape drawing, with pixels read back from a window.
#include <FreeImage.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ShapeFixtures.h"
#include "IrregularFiles.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "TempFolder.h"

namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

const std::string kQuadrants = std::string(ZB_TEST_DATA_DIR) + "/quadrants64.png";  // red green / blue white
const std::string kWhiteImage = std::string(ZB_TEST_DATA_DIR) + "/white16.png";

bool near(const Rgba& a, const Rgba& b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class MediaPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        previousRoot = ofGetDataPathRoot();
        ofSetDataPathRoot(ZB_DATA_DIR);
        window = makeWindow(400, 300);
        ASSERT_TRUE(window);
        sources.addTestPatternSource();
    }
    void TearDown() override {
        pool.reset();  // its textures go while a context lives
        closeAllWindows();
        ofSetDataPathRoot(previousRoot);
    }

    std::shared_ptr<MpSource> addImage(const std::string& path) {
        sources.add(new MpSourceImage(generateId(), path));
        return sources.sources.back();
    }
    static std::string generateId() {
        static int n = 0;
        return "source-" + std::to_string(++n);
    }

    // A quad shape showing `source` through input rect (0, 0, w, h).
    MpShape* addQuad(std::shared_ptr<MpSource> source, float w, float h, std::vector<glm::vec2> corners,
                     int flip = 0) {
        return addQuadShape(mapping, std::move(source), {0, 0, w, h}, corners, flip);
    }

    MpShape* addTriangle(std::shared_ptr<MpSource> source, std::vector<glm::vec2> in, std::vector<glm::vec2> out,
                         int flip) {
        auto* shape = new MpShape();
        shape->type = "triangle";
        shape->id = "triangle-" + std::to_string(mapping.shapes.size());
        shape->source = std::move(source);
        shape->flipType = flip;
        auto input = std::make_shared<MpTriangle>();
        input->setVertices(in);
        auto output = std::make_shared<MpTriangle>();
        output->setVertices(out);
        shape->setInput(input);
        shape->setOutput(output);
        mapping.addShape(shape);
        return shape;
    }

    MpMediaPool& loadedPool() {
        pool = std::make_unique<MpMediaPool>(&mapping);
        pool->reload();
        return *pool;
    }

    void frame() {
        window->renderer()->setBackgroundColor(0, 0, 0, 255);
        startFrame(window);
    }

    // Draws the shapes once and reads pixels.
    void drawAll(glm::vec3 offset = {0, 0, 0}) {
        frame();
        for (const auto& shape : mapping.shapes) pool->drawShape(*shape, offset);
    }

    std::string previousRoot;
    std::shared_ptr<ofAppBaseWindow> window;
    MpMapping mapping;
    MpSourceList sources;
    std::unique_ptr<MpMediaPool> pool;
};

// Where the homography sends an input point.
glm::vec2 warp(const MpShape& shape, glm::vec2 p) {
    glm::vec4 q = shape.getHomography() * glm::vec4(p, 0, 1);
    return {q.x / q.w, q.y / q.w};
}

TEST_F(MediaPoolTest, QuadCornersLandWhereTheHomographySendsThemForEveryFlip) {
    auto source = addImage(kQuadrants);
    const std::vector<glm::vec2> out = {{40, 30}, {340, 60}, {360, 270}, {20, 250}};
    // Which quadrant shows at output corners TL, TR, BR, BL.
    const Rgba expected[4][4] = {
        {kRed, kGreen, kWhite, kBlue},   // none
        {kGreen, kRed, kBlue, kWhite},   // horizontal
        {kBlue, kWhite, kGreen, kRed},   // vertical
        {kWhite, kBlue, kRed, kGreen},   // both
    };
    MpShape* shape = addQuad(source, 64, 64, out);
    loadedPool();
    for (int flip = 0; flip < 4; ++flip) {
        shape->flipType = flip;
        shape->updateHomography();
        drawAll();
        for (int corner = 0; corner < 4; ++corner) {
            // A point 15% of the way from the corner towards the centre.
            glm::vec2 centre = (out[0] + out[1] + out[2] + out[3]) / 4.0f;
            glm::vec2 p = out[corner] + 0.15f * (centre - out[corner]);
            EXPECT_TRUE(near(windowPixel(int(p.x), int(p.y)), expected[flip][corner]))
                << "flip " << flip << " corner " << corner << ": " << windowPixel(int(p.x), int(p.y));
        }
        EXPECT_EQ(windowPixel(5, 5), kBlack);  // outside the quad
    }
}

TEST_F(MediaPoolTest, PerspectiveIsCorrectAcrossTheWholeQuadWithoutASeam) {
    auto source = addImage(kQuadrants);
    // Strong perspective: the right edge is a fraction of the left one.
    MpShape* shape = addQuad(source, 64, 64, {{20, 10}, {380, 120}, {380, 170}, {20, 290}});
    loadedPool();
    drawAll();
    int checked = 0;
    for (float u = 2; u < 64; u += 3.7f)
        for (float v = 2; v < 64; v += 3.7f) {
            if (std::abs(u - 32) < 4 || std::abs(v - 32) < 4) continue;  // the filtered quadrant borders
            glm::vec2 p = warp(*shape, {u, v});
            Rgba want = v < 32 ? (u < 32 ? kRed : kGreen) : (u < 32 ? kBlue : kWhite);
            Rgba got = windowPixel(int(std::floor(p.x)), int(std::floor(p.y)));
            if (!near(got, want, 40)) {
                // Allow only pixels that straddle a border in screen space.
                glm::vec2 a = warp(*shape, {32, v}), b = warp(*shape, {u, 32});
                if (std::abs(a.x - p.x) < 2 || std::abs(b.y - p.y) < 2) continue;
            }
            EXPECT_TRUE(near(got, want, 40)) << "input (" << u << ", " << v << ") at " << p.x << ", " << p.y << ": "
                                             << got << " wanted " << want;
            ++checked;
        }
    EXPECT_GT(checked, 150);
}

TEST_F(MediaPoolTest, TriangleFlipSwapsWhereTheLastTwoCornersLand) {
    auto source = addImage(kQuadrants);
    const std::vector<glm::vec2> in = {{0, 0}, {64, 0}, {0, 64}};      // red corner, green corner, blue corner
    const std::vector<glm::vec2> out = {{20, 20}, {380, 20}, {20, 280}};
    MpShape* shape = addTriangle(source, in, out, 0);
    shape->softEdge = true;  // ignored for triangles
    loadedPool();
    struct Case {
        int flip;
        Rgba nearTopRight, nearBottomLeft;
    };
    for (const Case& c : {Case{0, kGreen, kBlue}, Case{1, kBlue, kGreen}, Case{2, kGreen, kBlue},
                          Case{3, kGreen, kBlue}}) {
        shape->flipType = c.flip;
        drawAll();
        EXPECT_TRUE(near(windowPixel(40, 40), kRed)) << c.flip;
        EXPECT_TRUE(near(windowPixel(330, 30), c.nearTopRight)) << c.flip << " " << windowPixel(330, 30);
        EXPECT_TRUE(near(windowPixel(30, 240), c.nearBottomLeft)) << c.flip << " " << windowPixel(30, 240);
    }
    EXPECT_TRUE(pool->shaders.empty());
}

TEST_F(MediaPoolTest, AnOffsetShiftsTheWholePicture) {
    auto source = addImage(kQuadrants);
    addQuad(source, 64, 64, {{140, 90}, {370, 110}, {390, 290}, {120, 270}});
    addTriangle(source, {{0, 0}, {64, 0}, {0, 64}}, {{110, 60}, {250, 60}, {110, 200}}, 1);
    loadedPool();
    drawAll();
    std::vector<Rgba> plain;
    for (int y = 60; y < 300; y += 9)
        for (int x = 100; x < 400; x += 11) plain.push_back(windowPixel(x, y));
    drawAll({100, 50, 0});
    size_t i = 0;
    for (int y = 60; y < 300; y += 9)
        for (int x = 100; x < 400; x += 11) EXPECT_EQ(windowPixel(x - 100, y - 50), plain[i++]) << x << "," << y;
}

TEST_F(MediaPoolTest, SoftEdgeFadesOnlyInsideItsBand) {
    auto source = addImage(kWhiteImage);
    MpShape* shape = addQuad(source, 16, 16, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    shape->softEdge = true;
    shape->leftWidth = 0.25;  // 100 pixels
    shape->leftValue = 0.5;
    LogCapture log;
    loadedPool();
    drawAll();
    EXPECT_EQ(log.messages(OF_LOG_NOTICE), std::vector<std::string>{"shader created for " + shape->id});

    int previous = -1;
    for (int x = 1; x < 95; x += 7) {
        Rgba p = windowPixel(x, 150);
        EXPECT_GE(p.r, previous) << "the band brightens inward, at x " << x;
        EXPECT_LT(p.r, 255) << x;
        previous = p.r;
    }
    EXPECT_LT(windowPixel(1, 150).r, 40);
    // Half way through a 0.5 band, half the light: 0.5 ^ (1 / 2.2) of full.
    EXPECT_NEAR(windowPixel(50, 150).r, 255 * std::pow(0.5, 1 / 2.2), 8);
    for (int x : {104, 200, 399}) EXPECT_TRUE(near(windowPixel(x, 150), kWhite, 1)) << x;
    for (int y : {0, 299}) EXPECT_TRUE(near(windowPixel(200, y), kWhite, 1)) << y;

    // Turning it off and on again reuses the shader without another message.
    shape->softEdge = false;
    drawAll();
    EXPECT_TRUE(near(windowPixel(1, 150), kWhite, 1));
    shape->softEdge = true;
    drawAll();
    EXPECT_EQ(pool->shaders.size(), 1u);
    EXPECT_EQ(log.messages(OF_LOG_NOTICE).size(), 1u);
}

// The input region is a part of the picture, as when projectors overlap:
// each side's band is measured within the region and lands on that side.
TEST_F(MediaPoolTest, SoftEdgeOfACroppedRegionLandsOnItsOwnSide) {
    enum Side { Top, Bottom, Right, Left };
    const char* const names[] = {"top", "bottom", "right", "left"};
    // Window pixels at each side's outer edge, at 0.3 of the way in (past a
    // band of 0.25) and on the opposite edge.
    const glm::ivec2 edge[] = {{200, 0}, {200, 299}, {399, 150}, {0, 150}};
    const glm::ivec2 inside[] = {{200, 95}, {200, 205}, {275, 150}, {125, 150}};
    auto source = addImage(kWhiteImage);
    MpShape* shape = addQuad(source, 16, 16, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    std::static_pointer_cast<MpRect>(shape->input)->setRect(2, 4, 12, 8);  // within the 16 x 16 picture
    shape->softEdge = true;
    loadedPool();
    for (int side = Top; side <= Left; ++side) {
        SCOPED_TRACE(names[side]);
        double* widths[] = {&shape->topWidth, &shape->bottomWidth, &shape->rightWidth, &shape->leftWidth};
        double* values[] = {&shape->topValue, &shape->bottomValue, &shape->rightValue, &shape->leftValue};
        for (int i = 0; i < 4; ++i) *widths[i] = *values[i] = 0;
        *widths[side] = 0.25;
        *values[side] = 0.5;
        drawAll();
        EXPECT_LT(windowPixel(edge[side].x, edge[side].y).r, 40) << "its own edge fades out";
        EXPECT_TRUE(near(windowPixel(inside[side].x, inside[side].y), kWhite, 1)) << "past the band";
        for (int other = Top; other <= Left; ++other)
            if (other != side)
                EXPECT_TRUE(near(windowPixel(edge[other].x, edge[other].y), kWhite, 1)) << names[other] << " edge";
    }
}

// Soft-edged shapes share one compiled program, each drawn with its own
// values: the left quad fades on its left, the right one on its right, and
// neither takes the other's band.
TEST_F(MediaPoolTest, SoftEdgedShapesShareOneProgramAndKeepTheirOwnBands) {
    auto source = addImage(kWhiteImage);
    MpShape* left = addQuad(source, 16, 16, {{0, 0}, {200, 0}, {200, 300}, {0, 300}});
    MpShape* right = addQuad(source, 16, 16, {{200, 0}, {400, 0}, {400, 300}, {200, 300}});
    left->softEdge = right->softEdge = true;
    left->leftWidth = right->rightWidth = 0.25;  // 50 pixels each
    left->leftValue = right->rightValue = 0.5;
    LogCapture log;
    loadedPool();
    drawAll();
    EXPECT_EQ(log.messages(OF_LOG_NOTICE),
              (std::vector<std::string>{"shader created for " + left->id, "shader created for " + right->id}));
    EXPECT_EQ(pool->shaders.size(), 1u);
    EXPECT_EQ(pool->shadersByShapeId.size(), 2u);

    EXPECT_LT(windowPixel(1, 150).r, 40) << "the left quad's own band";
    EXPECT_LT(windowPixel(398, 150).r, 40) << "the right quad's own band";
    for (int x : {60, 150, 198, 202, 250, 340}) EXPECT_TRUE(near(windowPixel(x, 150), kWhite, 1)) << x;
}

TEST_F(MediaPoolTest, DrawingLeavesTheGlStateAsItFoundIt) {
    auto source = addImage(kQuadrants);
    MpShape* shape = addQuad(source, 64, 64, {{10, 10}, {300, 20}, {310, 250}, {5, 260}});
    shape->softEdge = true;
    shape->topWidth = 0.2;
    addTriangle(source, {{0, 0}, {64, 0}, {0, 64}}, {{10, 10}, {100, 10}, {10, 100}}, 0);
    loadedPool();
    frame();
    GLint program = -1, texture = -1, activeUnit = -1;
    glm::mat4 matrix = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
    for (const auto& s : mapping.shapes) pool->drawShape(*s, {30, 40, 0});
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(activeUnit, GL_TEXTURE0);
    EXPECT_EQ(ofGetCurrentMatrix(OF_MATRIX_MODELVIEW), matrix);
}

// A file may give a quad a four-corner input instead of a rectangle: the
// picture inside those corners fills the output quad.
TEST_F(MediaPoolTest, AQuadWhoseInputIsAQuadWarpsThePictureInsideItsCorners) {
    MpShape* shape = addQuad(addImage(kQuadrants), 64, 64, {{0, 0}, {400, 0}, {400, 300}, {0, 300}});
    // A diamond through the middles of the picture's sides: each of its
    // corners lies between two quadrants, its centre where all four meet.
    auto diamond = std::make_shared<MpQuad>();
    diamond->setVertices({{32, 0}, {64, 32}, {32, 64}, {0, 32}});
    shape->setInput(diamond);
    shape->updateHomography();
    loadedPool();
    drawAll();
    // Each side of the window shows a side of the diamond, which runs through
    // one quadrant: top (top to right corner) green, right white, bottom
    // blue, left red. With the rectangle input, the window's top middle
    // would show where red and green meet.
    EXPECT_TRUE(near(windowPixel(200, 20), kGreen)) << windowPixel(200, 20);
    EXPECT_TRUE(near(windowPixel(380, 150), kWhite)) << windowPixel(380, 150);
    EXPECT_TRUE(near(windowPixel(200, 280), kBlue)) << windowPixel(200, 280);
    EXPECT_TRUE(near(windowPixel(20, 150), kRed)) << windowPixel(20, 150);
}

TEST_F(MediaPoolTest, ShapesThatCannotBeDrawnDrawNothing) {
    LogCapture log;
    auto missing = addImage("/no/such/image.png");
    sources.add(new MpSourceSyphon("syphon-1", "Main", "App"));
    auto syphon = sources.sources.back();
    const std::vector<glm::vec2> full = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    addQuad(missing, 64, 64, full);   // a medium without a picture
    addQuad(syphon, 64, 64, full);    // never received here
    addQuad(nullptr, 64, 64, full);   // no source
    MpShape* misfit = addQuad(addImage(kQuadrants), 64, 64, full);
    misfit->setInput(std::make_shared<MpTriangle>());  // as a hand-edited file can have it
    MpShape* odd = addQuad(misfit->source, 64, 64, full);
    odd->type = "hexagon";
    loadedPool();
    log.clear();
    drawAll();
    EXPECT_EQ(windowPixel(200, 150), kBlack);
    EXPECT_EQ(log.messages(OF_LOG_WARNING, ""), std::vector<std::string>{"source:syphon-1 is not found"});
    GLint texture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0);
}

TEST_F(MediaPoolTest, MediaAreSharedBySourceAndRebuiltByReload) {
    auto image = addImage(kQuadrants);
    auto pattern = sources.findById("internal-pattern");
    addQuad(image, 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    addQuad(image, 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    addQuad(pattern, 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    sources.add(new MpSourceSyphon("syphon-1", "", ""));
    addQuad(sources.sources.back(), 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MpMediaPool& p = loadedPool();

    ASSERT_EQ(p.images.size(), 2u);
    EXPECT_EQ(p.imagesById.size(), 2u);
    EXPECT_EQ(p.getWidth(image->id), 64);
    EXPECT_EQ(p.getHeight(image->id), 64);
    EXPECT_EQ(p.getWidth("internal-pattern"), 1920);  // found in the data folder
    EXPECT_EQ(p.getHeight("internal-pattern"), 1080);
    EXPECT_FALSE(p.bind("syphon-1"));
    EXPECT_EQ(p.getWidth("nobody"), 0);
    EXPECT_FALSE(p.drawPreview("nobody", 0, 0));
    EXPECT_TRUE(p.drawPreview(image->id, 0, 0));

    std::weak_ptr<ofImage> before = p.imagesById.at(image->id);
    mapping.removeShape(mapping.shapes[2]->id);
    p.reload();
    EXPECT_TRUE(before.expired());
    EXPECT_EQ(p.images.size(), 1u);
    EXPECT_EQ(p.getWidth("internal-pattern"), 0);
}

// An image source whose file cannot be shown is an empty medium, with a
// warning that names the file and why: a name that is not a regular file
// (refused without waiting on it), or a picture wider than the largest
// texture (refused on its size, not decoded). Dropping such a file is
// refused by the same check; a link to a picture shows it.
TEST_F(MediaPoolTest, ImageFilesThatCannotBeShownAreEmptyMediaWithAWarning) {
    using namespace irregular_files;
    Watchdog watchdog;
    const std::filesystem::path pattern = makeTempFolder("zb-pool-images");
    ASSERT_FALSE(pattern.empty());
    const std::filesystem::path dir = pattern;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const std::string wide = (dir / "wide.png").string();
    {
        FreeImage_Initialise(FALSE);
        FIBITMAP* bitmap = FreeImage_Allocate(largest + 1, 1, 24);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, wide.c_str(), 0));
        FreeImage_Unload(bitmap);
    }
    struct Row {
        std::string name, path;
        int width;  // 0: refused
        std::string why;
    };
    const std::string size = std::to_string(largest);
    std::vector<Row> rows = {{"too wide", wide, 0,
                              std::to_string(largest + 1) +
                                  " x 1 pixels is larger than the largest texture, " + size + " x " + size}};
    for (const Case& c : kCases) {
        const std::string at = (dir / ("special-" + std::to_string(rows.size()) + ".png")).string();
        ASSERT_TRUE(make(at, c.kind, kQuadrants)) << c.name;
        rows.push_back(
            {c.name, at, c.readable ? 64 : 0, c.kind == Kind::folder ? "it is a folder" : "it is a "});
    }
    std::vector<std::string> ids;
    for (const Row& row : rows) {
        ids.push_back(addImage(row.path)->id);
        addQuad(sources.sources.back(), 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    }
    LogCapture log;
    MpMediaPool& p = loadedPool();
    const auto warnings = log.messages(OF_LOG_WARNING, "ofImage");
    EXPECT_EQ(warnings.size(), rows.size() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.getWidth(ids[i]), row.width);
        EXPECT_EQ(sources.findById(ids[i])->isValid(), row.width > 0);
        if (row.width > 0) continue;
        const std::string start = "cannot load image \"" + row.path + "\": " + row.why;
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&](const std::string& w) { return w.rfind(start, 0) == 0; }),
                  1)
            << start;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(MediaPoolTest, RelativeImagePathsAreTheWorkingFoldersExceptTheTestPattern) {
    // "test-pattern.png" exists in the data folder but not in the working folder.
    sources.add(new MpSourceImage("relative", "test-pattern.png"));
    addQuad(sources.sources.back(), 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    addQuad(sources.findById("internal-pattern"), 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MpMediaPool& p = loadedPool();
    EXPECT_EQ(p.getWidth("relative"), 0);
    EXPECT_EQ(p.getWidth("internal-pattern"), 1920);
    EXPECT_NE(ofToDataPath("x.png"), "x.png");  // data path resolution is on again
}

TEST_F(MediaPoolTest, VideoCommandsIgnoreIdsThatAreNotLoadedVideos) {
    auto image = addImage(kQuadrants);
    addQuad(image, 64, 64, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MpMediaPool& p = loadedPool();
    for (const std::string& id : {image->id, std::string("nobody")}) {
        p.play(id);
        p.pause(id);
        p.setPosition(id, 0.5f);
        EXPECT_FALSE(p.setLoop(id, true));
        EXPECT_FALSE(p.setVolume(id, 0.5f));
        EXPECT_EQ(p.getPosition(id), 0.0f);
    }
}

}  // namespace
