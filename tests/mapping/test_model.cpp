// The mapping model, meshes and homography.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>

#include "LogCapture.h"
#include "mapping/MpMapping.h"

namespace {

// Builds a shape on the heap for the caller to own, either by handing it to addShape or by
// wrapping it in a unique_ptr. A "quad" shape gets a rect input and a quad output, and any other
// type string gets a triangle for both. Attaching the meshes does not compute the homography.
MpShape* makeShape(const std::string& id, const std::string& type = "quad") {
    auto* shape = new MpShape();
    shape->id = id;
    shape->type = type;
    if (type == "quad") {
        shape->setInput(std::make_shared<MpRect>());
        shape->setOutput(std::make_shared<MpQuad>());
    } else {
        shape->setInput(std::make_shared<MpTriangle>());
        shape->setOutput(std::make_shared<MpTriangle>());
    }
    return shape;
}

// Whether every listed object is indexed under its id and the maps hold
// nothing else.
void expectIndexed(const MpMapping& m) {
    // Counts every non-null input and output, so that comparing it with the map size below proves
    // that no stale mesh entry is left in the index.
    size_t meshes = 0;
    for (const auto& s : m.shapes) {
        // at() throws on a missing id, so an object that was never indexed fails the test with an
        // exception.
        EXPECT_EQ(m.shapesById.at(s->id), s);
        for (const auto& mesh : {s->input, s->output}) {
            if (!mesh) continue;
            ++meshes;
            EXPECT_EQ(m.meshesById.at(mesh->id), mesh);
            // Each attached mesh must point back at the shape that holds it.
            EXPECT_EQ(mesh->owner, s.get());
        }
    }
    for (const auto& d : m.displays) EXPECT_EQ(m.displaysById.at(d->id), d);
    EXPECT_EQ(m.shapesById.size(), m.shapes.size());
    EXPECT_EQ(m.meshesById.size(), meshes);
    EXPECT_EQ(m.displaysById.size(), m.displays.size());
}

}  // namespace

TEST(MpMapping, AddLookUpAndRemoveKeepTheIndexes) {
    LogCapture log;
    MpMapping m;
    // "b" becomes a triangle shape and "a" and "c" become quads, so the index is checked with both
    // kinds of mesh.
    for (const char* id : {"a", "b", "c"}) m.addShape(makeShape(id, id[0] == 'b' ? "triangle" : "quad"));
    m.addDisplay(new MpDisplay(0, 0, 800, 600));
    m.addDisplay(new MpDisplay(800, 0, 800, 600));
    expectIndexed(m);

    // The id is kept as a string because once "b" is removed, neither the shape nor its mesh can
    // be reached to read it.
    std::string inputId = m.getShape("b")->input->id;
    EXPECT_EQ(m.getMesh(inputId)->owner, m.getShape("b"));
    // Removal must drop the shape and both of its meshes from the maps, and leave the remaining
    // shapes in their old order.
    m.removeShape("b");
    expectIndexed(m);
    EXPECT_EQ(m.getShape("b"), nullptr);
    EXPECT_EQ(m.getMesh(inputId), nullptr);
    ASSERT_EQ(m.shapes.size(), 2u);
    EXPECT_EQ(m.shapes[0]->id, "a");
    EXPECT_EQ(m.shapes[1]->id, "c");

    std::string displayId = m.displays[0]->id;
    m.removeDisplay(displayId);
    expectIndexed(m);
    EXPECT_EQ(m.getDisplay(displayId), nullptr);
    // None of the adds, lookups or removals of existing ids writes a log entry.
    EXPECT_TRUE(log.entries().empty());

    // clear() empties the lists and the maps together, so expectIndexed sees zero everywhere.
    m.clear();
    expectIndexed(m);
    EXPECT_TRUE(m.shapes.empty() && m.displays.empty());
}

TEST(MpMapping, UnknownIdsAreLookedUpWithoutChangeAndRemovalWarns) {
    LogCapture log;
    MpMapping m;
    m.addShape(makeShape("a"));
    // A lookup of an unknown id returns null and, as the map sizes show, inserts nothing.
    EXPECT_EQ(m.getShape("zz"), nullptr);
    EXPECT_EQ(m.getMesh("zz"), nullptr);
    EXPECT_EQ(m.getDisplay("zz"), nullptr);
    EXPECT_EQ(m.shapesById.size(), 1u);
    EXPECT_EQ(m.displaysById.size(), 0u);

    // Each removal of an unknown id logs exactly one warning naming that id, and changes nothing
    // else.
    m.removeShape("zz");
    m.removeDisplay("zz");
    EXPECT_EQ(log.messages(OF_LOG_WARNING), (std::vector<std::string>{"zz is not found.", "zz is not found."}));
    expectIndexed(m);
    EXPECT_EQ(m.shapes.size(), 1u);
}

TEST(MpMapping, DuplicateIdsAreAllRemovedAndNoMeshKeepsAFreedOwner) {
    MpMapping m;
    m.addShape(makeShape("same"));
    m.addShape(makeShape("same"));
    m.addShape(makeShape("other"));
    // The weak_ptr shows that a removed mesh nobody else holds is freed. The shared_ptr on the
    // next line shows that a mesh which stays alive has its owner cleared.
    std::weak_ptr<MpMesh> firstInput = m.shapes[0]->input;
    std::shared_ptr<MpMesh> heldOutput = m.shapes[0]->output;  // someone else still holds it
    // With two shapes under one id, the map holds the one added last.
    EXPECT_EQ(m.shapesById.at("same"), m.shapes[1]);

    // Removal by id drops every shape carrying that id, not just the one that is indexed.
    m.removeShape("same");
    ASSERT_EQ(m.shapes.size(), 1u);
    EXPECT_EQ(m.shapes[0]->id, "other");
    expectIndexed(m);  // the meshes of both removed shapes are gone from the map
    EXPECT_TRUE(firstInput.expired());
    EXPECT_EQ(heldOutput->owner, nullptr);

    m.addDisplay(new MpDisplay(0, 0, 1, 1));
    m.addDisplay(new MpDisplay(0, 0, 2, 2));
    m.displays[1]->id = m.displays[0]->id;  // as a hand-edited file could have it
    // Both displays now share the id, and a single removal takes both of them.
    m.removeDisplay(m.displays[0]->id);
    EXPECT_TRUE(m.displays.empty());
}

TEST(MpMapping, MeshesSharingAnIdKeepTheLiveOneIndexed) {
    MpMapping m;
    MpShape* first = makeShape("first");
    MpShape* second = makeShape("second");
    // The ids are set before adding, so both input meshes land under one key in the mesh map.
    first->input->id = second->input->id = "default";
    m.addShape(first);
    m.addShape(second);
    // The later add overwrites the map entry.
    EXPECT_EQ(m.getMesh("default"), m.shapes[1]->input);
    m.removeShape("first");
    // Removing the first shape does not drop the entry, because the entry still points at the
    // second shape's mesh.
    EXPECT_EQ(m.getMesh("default"), m.shapes[0]->input);
    m.removeShape("second");
    EXPECT_EQ(m.getMesh("default"), nullptr);
}

TEST(MpMapping, LabelSearchIsExactAndFindsTheFirst) {
    MpMapping m;
    for (const char* label : {"Wall", "wall", "Wall"}) {
        // The ids come from the current shape count, giving id-0, id-1 and id-2, so only the
        // labels repeat.
        MpShape* s = makeShape(std::string("id-") + std::to_string(m.shapes.size()));
        s->label = label;
        m.addShape(s);
        auto* d = new MpDisplay(0, 0, 10, 10);
        d->label = label;
        m.addDisplay(d);
    }
    // Label search is case-sensitive, needs an exact match (a trailing space fails), and returns
    // the first match in list order.
    EXPECT_EQ(m.findShapeByLabel("Wall"), m.shapes[0].get());
    EXPECT_EQ(m.findShapeByLabel("wall"), m.shapes[1].get());
    EXPECT_EQ(m.findShapeByLabel("Wall "), nullptr);
    EXPECT_EQ(m.findDisplayByLabel("Wall"), m.displays[0]);
    EXPECT_EQ(m.findDisplayByLabel("WALL"), nullptr);
}

TEST(MpMapping, DisplaySizesNeedAConnectedMonitor) {
    // Without the window system started no monitor is connected.
    MpMapping m;
    m.addDisplay(new MpDisplay(10, 20, 640, 480));
    // With no monitor found, the display keeps the width, height and position it was given.
    m.updateDisplaySizes();
    EXPECT_EQ(m.displays[0]->width, 640);
    EXPECT_EQ(m.displays[0]->height, 480);
    EXPECT_EQ(m.displays[0]->x, 10);
}

TEST(MpShape, NewShapeAndMeshDefaults) {
    MpShape s;
    EXPECT_TRUE(s.type.empty() && s.id.empty() && s.label.empty());
    EXPECT_FALSE(s.source || s.input || s.output || s.softEdge);
    // A shape that has never computed a homography reports the identity matrix.
    EXPECT_EQ(s.getHomography(), glm::mat4(1.0f));

    MpQuad quad;
    MpRect rect;
    MpTriangle triangle;
    EXPECT_EQ(quad.getType(), "quad");
    EXPECT_EQ(rect.getType(), "rect");
    EXPECT_EQ(triangle.getType(), "triangle");
    // Corners run top-left, top-right, bottom-right, bottom-left. The default rect is 40,40 with a
    // size of 800 x 480.
    EXPECT_EQ(quad.getVertices(), (std::vector<glm::vec2>{{30, 30}, {830, 30}, {830, 510}, {30, 510}}));
    EXPECT_EQ(rect.getVertices(), (std::vector<glm::vec2>{{40, 40}, {840, 40}, {840, 520}, {40, 520}}));
    EXPECT_EQ(triangle.getVertices(), (std::vector<glm::vec2>{{230, 30}, {430, 430}, {30, 430}}));
    // The id is 36 characters long and differs from one mesh to the next.
    EXPECT_EQ(quad.id.size(), 36u);
    EXPECT_NE(quad.id, rect.id);
    EXPECT_EQ(quad.owner, nullptr);

    rect.setRect(100, 0, -50, 10);  // nothing is normalised
    // setRect takes x, y, width and height, so a width of -50 puts the right-hand corners at 100 -
    // 50 = 50, left of x.
    EXPECT_EQ(rect.getVertices(), (std::vector<glm::vec2>{{100, 0}, {50, 0}, {50, 10}, {100, 10}}));
}

TEST(MpShape, TypeAndMeshFit) {
    // isQuadType needs the exact string "quad", which rules out other case, padding or an empty
    // type.
    EXPECT_TRUE(isQuadType(*std::unique_ptr<MpShape>(makeShape("q"))));
    for (const char* type : {"Quad", "quad ", "", "triangle"}) {
        MpShape s;
        s.type = type;
        EXPECT_FALSE(isQuadType(s)) << type;
    }
    std::unique_ptr<MpShape> quad(makeShape("q")), triangle(makeShape("t", "triangle"));
    // A quad shape needs a four-corner input (rect or quad) and a quad output. A triangle shape
    // needs a triangle for both, and a null mesh fails.
    EXPECT_TRUE(quad->meshesFitType());
    EXPECT_TRUE(triangle->meshesFitType());
    quad->setInput(std::make_shared<MpQuad>());  // any four corners will do
    EXPECT_TRUE(quad->meshesFitType());
    quad->setInput(std::make_shared<MpTriangle>());  // three will not
    EXPECT_FALSE(quad->meshesFitType());
    quad->setInput(std::make_shared<MpRect>());
    quad->setOutput(std::make_shared<MpRect>());  // the output must be a quad
    EXPECT_FALSE(quad->meshesFitType());
    triangle->setInput(std::make_shared<MpQuad>());  // a triangle with four corners
    EXPECT_FALSE(triangle->meshesFitType());
    triangle->setInput(std::make_shared<MpTriangle>());
    triangle->setOutput(nullptr);
    EXPECT_FALSE(triangle->meshesFitType());
}

TEST(MpShape, AttachingAndDetachingSetTheOwner) {
    auto shape = std::make_unique<MpShape>();
    auto first = std::make_shared<MpRect>();
    auto second = std::make_shared<MpRect>();
    shape->setInput(first);
    EXPECT_EQ(first->owner, shape.get());
    shape->setInput(second);  // the replaced mesh keeps its owner pointer
    EXPECT_EQ(second->owner, shape.get());
    // Setting null detaches the current input and clears its owner.
    shape->setInput(nullptr);
    EXPECT_EQ(second->owner, nullptr);
    EXPECT_EQ(shape->input, nullptr);

    shape->setOutput(first);
    shape.reset();
    // Destroying a shape clears the owner of every mesh still attached to it.
    EXPECT_EQ(first->owner, nullptr);  // a dying shape leaves no dangling owner
}

// Input rect 40,40 800x480 onto the quad (40,40)-(840,520): the homography
// is a pure mirror for each flip, written in rows/columns 0, 1 and 3.
struct FlipCase {
    // sx and sy are the x and y scales, and tx and ty the translations. In glm's column-major
    // layout, the translation sits in column 3.
    int flip;
    float sx, tx, sy, ty;
};

// Parameterised fixture, one instance for each FlipCase.
class Homography : public ::testing::TestWithParam<FlipCase> {};

TEST_P(Homography, FlipsMirrorTheRect) {
    const FlipCase& c = GetParam();
    std::unique_ptr<MpShape> s(makeShape("q"));
    s->flipType = c.flip;
    // The output is set to exactly the input rect's corners, so without a flip the homography is
    // the identity.
    std::static_pointer_cast<MpQuad>(s->output)->setVertices({{40, 40}, {840, 40}, {840, 520}, {40, 520}});
    glm::mat4 h = s->getHomography();
    glm::mat4 expected(1.0f);
    expected[0][0] = c.sx;
    expected[3][0] = c.tx;
    expected[1][1] = c.sy;
    // Flip 1 mirrors x as x' = -x + 880, where 880 = 40 + 840, so 40 goes to 840. Flip 2 mirrors y
    // with 560 = 40 + 520, and flip 3 does both.
    expected[3][1] = c.ty;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(h[col][row], expected[col][row], 1e-4) << "row " << row << " col " << col;
}

// Flip 7 gives the identity, the same as flip 0.
INSTANTIATE_TEST_SUITE_P(Flips, Homography,
                         ::testing::Values(FlipCase{0, 1, 0, 1, 0}, FlipCase{1, -1, 880, 1, 0},
                                           FlipCase{2, 1, 0, -1, 560}, FlipCase{3, -1, 880, -1, 560},
                                           FlipCase{7, 1, 0, 1, 0}),
                         [](const auto& info) { return "flip" + std::to_string(info.param.flip); });

TEST(MpShapeHomography, MapsEveryInputCornerOntoItsOutputCorner) {
    std::unique_ptr<MpShape> s(makeShape("q"));
    std::vector<glm::vec2> out = {{100, 50}, {900, 120}, {760, 700}, {60, 610}};  // strong perspective
    std::static_pointer_cast<MpQuad>(s->output)->setVertices(out);
    // setRect on an owned input recomputes the homography, so h already maps the 1920 x 1080 rect.
    std::static_pointer_cast<MpRect>(s->input)->setRect(0, 0, 1920, 1080);
    glm::mat4 h = s->getHomography();
    std::vector<glm::vec2> in = s->input->getVertices();
    for (int i = 0; i < 4; ++i) {
        // Input points are lifted with z = 0 and w = 1. The projected point is x/w, y/w.
        glm::vec4 p = h * glm::vec4(in[i], 0, 1);
        EXPECT_NEAR(p.x / p.w, out[i].x, 1e-3);
        EXPECT_NEAR(p.y / p.w, out[i].y, 1e-3);
        EXPECT_FLOAT_EQ(p.z, 0.0f);
    }
    // Row and column 2 are the unit z axis, so the 3x3 homography sits in the x, y and w rows and
    // columns and z passes through untouched.
    EXPECT_EQ(glm::row(h, 2), glm::vec4(0, 0, 1, 0));
    EXPECT_EQ(glm::column(h, 2), glm::vec4(0, 0, 1, 0));
}

TEST(MpShapeHomography, RecomputedOnlyByQuadSettersOfAnOwnedMesh) {
    std::unique_ptr<MpShape> quad(makeShape("q"));
    EXPECT_EQ(quad->getHomography(), glm::mat4(1.0f));  // attaching does not compute it
    // updateHomography computes the matrix on demand, here mapping the default rect onto the
    // default quad.
    quad->updateHomography();
    glm::mat4 before = quad->getHomography();
    std::static_pointer_cast<MpRect>(quad->input)->setRect(0, 0, 100, 100);
    EXPECT_NE(quad->getHomography(), before);

    MpQuad loose;
    loose.setVertices({{0, 0}, {1, 0}});  // too few points: unchanged
    // The second corner keeps its default of (830, 30).
    EXPECT_EQ(loose.getVertices()[1], glm::vec2(830, 30));

    std::unique_ptr<MpShape> triangle(makeShape("t", "triangle"));
    triangle->flipType = 1;
    std::static_pointer_cast<MpTriangle>(triangle->output)->setVertices({{0, 0}, {5, 9}, {3, 1}});
    // For a triangle shape, updateHomography leaves the identity in place even with a flip set.
    // Its output vertices are stored as given.
    triangle->updateHomography();
    EXPECT_EQ(triangle->getHomography(), glm::mat4(1.0f));
    EXPECT_EQ(triangle->output->getVertices()[1], glm::vec2(5, 9));
}

TEST(MpShapeHomography, NeverTakesANonFiniteMatrix) {
    std::unique_ptr<MpShape> s(makeShape("q"));
    // The matrix from the default corners becomes the last good one that each degenerate case must
    // leave alone.
    s->updateHomography();
    glm::mat4 good = s->getHomography();
    auto output = std::static_pointer_cast<MpQuad>(s->output);
    auto finite = [](const glm::mat4& h) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!std::isfinite(h[c][r])) return false;
        return true;
    };
    // Corners collapsed onto a point or a line, or not numbers at all, have
    // no homography: the last good matrix stays. At canvas scale the solver
    // still finds a matrix for collapsed corners, made of rounding errors.
    const std::vector<std::vector<glm::vec2>> degenerate = {
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {10, 10}, {20, 20}, {30, 30}},
        {{NAN, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{INFINITY, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{30, 30}, {453.333344f, 430}, {830, 510}, {453.333344f, 430}},  // two corners on one spot
        {{30, 30}, {430, 270}, {830, 510}, {230, 150}},                  // four on a line
        {{30, 30}, {30, 510}, {830, 510}, {30, 510}},         // the top right snapped onto the bottom left
        {{30, 30}, {830, 30}, {830, 510}, {830.2f, 510.3f}},  // two a fraction of a pixel apart
        {{30, 30}, {830, 30}, {830, 510}, {430, 270.2f}},     // three on a line, give or take a rounding
        // Folded and crossed: the rectangle would pass through infinity.
        {{30, 30}, {830, 30}, {300, 200}, {30, 510}},
        {{30, 30}, {830, 510}, {830, 30}, {30, 510}},
    };
    // Each setVertices triggers a recompute. The result is rejected, the last good matrix stays,
    // and hasHomography stays true.
    for (const auto& corners : degenerate) {
        output->setVertices(corners);
        EXPECT_TRUE(finite(s->getHomography())) << ::testing::PrintToString(corners);
        EXPECT_EQ(s->getHomography(), good) << ::testing::PrintToString(corners);
        EXPECT_TRUE(s->hasHomography);
    }
    // Likewise an input rectangle without width or height.
    output->setVertices({{30, 30}, {830, 30}, {830, 510}, {30, 510}});
    good = s->getHomography();
    auto input = std::static_pointer_cast<MpRect>(s->input);
    // Zero width, zero height, and a height of 0.001 are all rejected in the same way.
    for (glm::vec2 size : {glm::vec2(0, 1080), glm::vec2(1920, 0), glm::vec2(1920, 0.001f)}) {
        input->setRect(0, 0, size.x, size.y);
        EXPECT_EQ(s->getHomography(), good) << size.x << " x " << size.y;
    }
}

// Thin, tiny and skewed quads are open: each gets the matrix that sends the
// input corners onto them.
TEST(MpShapeHomography, QuadsThatDoNotCollapseGetTheirMatrix) {
    // Quads that are thin, tiny or strongly skewed but not collapsed.
    const std::vector<std::vector<glm::vec2>> open = {
        {{30, 30}, {830, 30}, {500, 200}, {400, 210}},     // a strong perspective
        {{30, 30}, {830, 30}, {830, 34}, {30, 34}},        // 800 x 4 pixels
        {{0, 0}, {1e-4f, 0}, {1e-4f, 1e-4f}, {0, 1e-4f}},  // a ten-thousandth of a pixel
    };
    for (const auto& out : open) {
        // A fresh shape each time, so a matrix kept from an earlier case cannot pass for a new
        // one.
        std::unique_ptr<MpShape> s(makeShape("q"));
        std::static_pointer_cast<MpQuad>(s->output)->setVertices(out);
        EXPECT_TRUE(s->hasHomography) << ::testing::PrintToString(out);
        const std::vector<glm::vec2> in = s->input->getVertices();
        for (int i = 0; i < 4; ++i) {
            const glm::vec4 p = s->getHomography() * glm::vec4(in[i], 0, 1);
            // The tolerance grows with the size of the coordinate: 1e-3 absolute near zero, and
            // relative for large values.
            EXPECT_NEAR(p.x / p.w, out[i].x, 1e-3 * (1 + std::abs(out[i].x)))
                << ::testing::PrintToString(out);
            EXPECT_NEAR(p.y / p.w, out[i].y, 1e-3 * (1 + std::abs(out[i].y)))
                << ::testing::PrintToString(out);
        }
    }
}

// A quad whose corners have been collapsed since it was made (read so from
// a file, say) has no matrix to keep, and says so: it is not drawn.
TEST(MpShapeHomography, AQuadCollapsedFromTheStartHasNoMatrixUntilItOpens) {
    std::unique_ptr<MpShape> s(makeShape("q"));
    // A new shape has no homography until a setter computes one.
    EXPECT_FALSE(s->hasHomography);
    auto output = std::static_pointer_cast<MpQuad>(s->output);
    output->setVertices({{30, 30}, {453.333344f, 430}, {830, 510}, {453.333344f, 430}});
    EXPECT_FALSE(s->hasHomography);
    // A collapsed first matrix is not stored, so getHomography still gives the identity.
    EXPECT_EQ(s->getHomography(), glm::mat4(1.0f));
    output->setVertices({{30, 30}, {830, 30}, {830, 510}, {30, 510}});
    // Once the corners open, the matrix is computed and the flag turns on.
    EXPECT_TRUE(s->hasHomography);
}
