// The mapping file: golden files byte for byte, the reader's defaults and
// failures, and what it does with hand-edited files.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "LogCapture.h"
#include "IrregularFiles.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpSource.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so line endings and bytes that are not UTF-8 come back
// unchanged; a path that cannot be opened yields an empty string, which the golden test rejects
// before comparing.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Joins the data folder given at build time and a fixture name with '/'.
std::string fixture(const std::string& name) { return std::string(ZB_TEST_DATA_DIR) + "/" + name; }

// A model and source list as the editor prepares them before a load.
struct Loaded {
    // Filled by fromText in the second constructor.
    MpMapping mapping;
    MpSourceList sources;
    bool ok = false;

    // Every Loaded starts with the test pattern as source 0, so the tests here count it in the
    // list's size and index the file's own sources from 1.
    Loaded() { sources.addTestPatternSource(); }
    // Delegates to the default constructor first, so the test pattern is already in the list when
    // the reader resolves src attributes; ok keeps fromText's result.
    explicit Loaded(const std::string& text) : Loaded() { ok = MpMappingFile::fromText(text, mapping, sources); }
};

// Wraps shapes, displays or sources into a whole file.
std::string file(const std::string& sources, const std::string& displays, const std::string& shapes) {
    // The root start tag `<zobrel version="1.0.0">` is exactly 24 bytes: the Reader cases take
    // substr(24) to put another root before the rest, so changing this tag means changing that
    // count.
    return "<zobrel version=\"1.0.0\"><context><sources>" + sources + "</sources></context><mapping><displays>" +
           displays + "</displays><shapes>" + shapes + "</shapes></mapping></zobrel>";
}

// A quad type, a 10x10 rect input and a four-corner output with distinct corners, for shapes that
// only need meshes fitting their type; it brings its own <type>, so a shape using it needs none.
const char* const kQuadMeshes =
    "<type>quad</type><input id=\"i\" type=\"rect\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
    "<output id=\"o\" type=\"quad\"><vertex x=\"0\" y=\"0\"/><vertex x=\"10\" y=\"0\"/>"
    "<vertex x=\"10\" y=\"10\"/><vertex x=\"0\" y=\"10\"/></output>";

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterized case is named "Case/Param": kept as it is, the '/'
        // would make a folder inside a folder, and removing the inner one
        // would leave the outer one behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        // The process id keeps concurrent runs of the suite apart and the test name keeps tests
        // apart, so no two share a folder.
        dir = fs::temp_directory_path() / ("zb-mapping-file-" + std::to_string(::getpid()) + "-" + name);
        // create_directories throws on failure, which fails the test before it writes anything.
        fs::create_directories(dir);
    }
    // Removes the folder and everything the test wrote into it, even after a failed check.
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

// Test names for the golden files, picked by parameter index: the order must match the Values list
// below, and a fourth file would need a fourth name here.
std::string goldenName(const ::testing::TestParamInfo<const char*>& info) {
    const char* names[] = {"FormatExample", "Empty", "Everything"};
    return names[info.index];
}

class GoldenFile : public TempDir, public ::testing::WithParamInterface<const char*> {};

// Load, save and compare bytes; then load what was saved and save again.
TEST_P(GoldenFile, RoundTripsByteForByte) {
    // An empty string means the fixture is missing or unreadable, so the assertion stops the test
    // before an empty comparison could pass.
    const std::string golden = readBytes(fixture(GetParam()));
    ASSERT_FALSE(golden.empty());
    MpMappingFile io;
    MpMapping mapping;
    MpSourceList sources;
    sources.addTestPatternSource();
    ASSERT_TRUE(io.load(fixture(GetParam()), mapping, sources));
    const fs::path saved = dir / "saved.zbm";
    // save writes to disk, and the bytes must equal the golden: indentation, attribute order and
    // number precision are all fixed by the golden files.
    ASSERT_TRUE(io.save(saved.string(), mapping, sources));
    EXPECT_EQ(readBytes(saved), golden);

    // Second pass in memory: text written from the loaded model, read again and written again,
    // must give the same text.
    Loaded again(MpMappingFile::toText(mapping, sources));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(MpMappingFile::toText(again.mapping, again.sources), MpMappingFile::toText(mapping, sources));
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenFile,
                         ::testing::Values("format-example.zbm", "empty.zbm", "everything.zbm"),
                         goldenName);

TEST(MappingFile, ReadsTheFormatExampleIntoTheModel) {
    MpMapping mapping;
    MpSourceList sources;
    sources.addTestPatternSource();
    ASSERT_TRUE(MpMappingFile().load(fixture("format-example.zbm"), mapping, sources));

    // The test pattern plus the one source the file declares.
    ASSERT_EQ(sources.sources.size(), 2u);
    auto video = std::dynamic_pointer_cast<MpSourceVideo>(sources.sources[1]);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->id, "s1");
    // The backslashes are kept as written; the reader does not convert path separators.
    EXPECT_EQ(video->path, "D:\\shows\\loop.mp4");

    ASSERT_EQ(mapping.displays.size(), 1u);
    const MpDisplay& d = *mapping.displays[0];
    EXPECT_EQ(d.id, "d1");
    EXPECT_EQ(d.label, "Left");
    EXPECT_EQ(d.width, 800);
    EXPECT_EQ(d.height, 480);

    ASSERT_EQ(mapping.shapes.size(), 1u);
    const MpShape& s = *mapping.shapes[0];
    EXPECT_EQ(s.id, "q1");
    EXPECT_EQ(s.label, "Wall");
    EXPECT_EQ(s.type, "quad");
    // The shape holds the very source object in the list (pointer equality), not a copy.
    EXPECT_EQ(s.source, video);
    EXPECT_FALSE(s.softEdge);
    // The mapping indexes meshes by their file ids, and the shape's input and output are those
    // same objects.
    EXPECT_EQ(mapping.getMesh("m1"), s.input);
    EXPECT_EQ(mapping.getMesh("m2"), s.output);
    // Reading sets each mesh's owner back to its shape.
    EXPECT_EQ(s.input->owner, &s);
    // The homography is computed while reading: rect 40,40 800x480 onto 30,30..830,510.
    glm::vec4 corner = s.getHomography() * glm::vec4(840, 520, 0, 1);
    // The rect's far corner is 40+800, 40+480 = 840, 520; after the perspective divide it must
    // land on the output's far corner 830, 510.
    EXPECT_NEAR(corner.x / corner.w, 830, 1e-3);
    EXPECT_NEAR(corner.y / corner.w, 510, 1e-3);
}

// A quad shape whose input is a four-corner quad: read without a warning,
// given its homography, and written back as it was read.
TEST(MappingFile, AQuadWhoseInputIsAQuadIsSolvedAndKept) {
    // The input corners form no rectangle, so the homography is a true perspective map, not a
    // scale and offset.
    const std::string shape =
        "<shape id=\"q\" src=\"internal-pattern\" label=\"Q\"><type>quad</type><flipType>0</flipType>"
        "<input id=\"i\" type=\"quad\"><vertex x=\"10\" y=\"0\"/><vertex x=\"90\" y=\"10\"/>"
        "<vertex x=\"100\" y=\"80\"/><vertex x=\"0\" y=\"100\"/></input>"
        "<output id=\"o\" type=\"quad\"><vertex x=\"0\" y=\"0\"/><vertex x=\"400\" y=\"0\"/>"
        "<vertex x=\"400\" y=\"300\"/><vertex x=\"0\" y=\"300\"/></output></shape>";
    LogCapture log;
    Loaded l(file("", "", shape));
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING).empty());
    ASSERT_EQ(l.mapping.shapes.size(), 1u);
    const MpShape& q = *l.mapping.shapes[0];
    ASSERT_EQ(q.input->getType(), "quad");
    // A quad input fits a quad shape as well as a rect does.
    EXPECT_TRUE(q.meshesFitType());
    const std::vector<glm::vec2> in = q.input->getVertices(), out = q.output->getVertices();
    // Each input corner, through the homography and the divide by w, must land on the output
    // corner of the same index.
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 p = q.getHomography() * glm::vec4(in[i], 0, 1);
        EXPECT_NEAR(p.x / p.w, out[i].x, 1e-3) << i;
        EXPECT_NEAR(p.y / p.w, out[i].y, 1e-3) << i;
    }

    const std::string written = MpMappingFile::toText(l.mapping, l.sources);
    // The writer's exact layout: 20 spaces of indent, a whitespace-only line before the first
    // vertex, nine decimals and explicit closing tags.
    EXPECT_NE(written.find("<input id=\"i\" type=\"quad\">\n"
                           "                    \n"
                           "                    <vertex x=\"10.000000000\" y=\"0.000000000\"></vertex>\n"
                           "                    <vertex x=\"90.000000000\" y=\"10.000000000\"></vertex>\n"
                           "                    <vertex x=\"100.000000000\" y=\"80.000000000\"></vertex>\n"
                           "                    <vertex x=\"0.000000000\" y=\"100.000000000\"></vertex>\n"
                           "                </input>"),
              std::string::npos)
        << written;
    Loaded back(written);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(MpMappingFile::toText(back.mapping, back.sources), written);
    // Exact matrix equality: the homography is recomputed from the written numbers and comes out
    // identical.
    EXPECT_EQ(back.mapping.shapes[0]->getHomography(), q.getHomography());
}

// Every side's width and value distinct, against fixed text both ways, so
// that two sides exchanged in the reader and the writer alike still fail.
TEST(MappingFile, SoftEdgeValuesKeepTheirSides) {
    // The tenths digit names the side (1 top, 2 bottom, 3 right, 4 left) and the hundredths digit
    // width (1) or value (2), so any swap shows as a wrong number; the fixed text also pins the
    // attribute order top, bottom, right, left.
    const char* const kSoftEdge =
        "<softEdge topWidth=\"0.110000000\" topValue=\"0.120000000\" bottomWidth=\"0.210000000\" "
        "bottomValue=\"0.220000000\" rightWidth=\"0.310000000\" rightValue=\"0.320000000\" "
        "leftWidth=\"0.410000000\" leftValue=\"0.420000000\"></softEdge>";
    auto expectSides = [](const MpShape& s) {
        EXPECT_TRUE(s.softEdge);
        EXPECT_DOUBLE_EQ(s.topWidth, 0.11);
        EXPECT_DOUBLE_EQ(s.topValue, 0.12);
        EXPECT_DOUBLE_EQ(s.bottomWidth, 0.21);
        EXPECT_DOUBLE_EQ(s.bottomValue, 0.22);
        EXPECT_DOUBLE_EQ(s.rightWidth, 0.31);
        EXPECT_DOUBLE_EQ(s.rightValue, 0.32);
        EXPECT_DOUBLE_EQ(s.leftWidth, 0.41);
        EXPECT_DOUBLE_EQ(s.leftValue, 0.42);
    };
    {
        SCOPED_TRACE("read from a file");
        // Read direction: the values come from fixed text.
        Loaded l(file("", "", std::string("<shape id=\"s\">") + kSoftEdge + kQuadMeshes + "</shape>"));
        ASSERT_TRUE(l.ok);
        ASSERT_EQ(l.mapping.shapes.size(), 1u);
        expectSides(*l.mapping.shapes[0]);
    }
    {
        // Write direction: the values are set in code, so a reader and writer that swap the same
        // two sides cannot hide each other.
        SCOPED_TRACE("written from a model built here");
        MpMapping mapping;
        MpSourceList sources;
        sources.addTestPatternSource();
        auto* shape = new MpShape();
        shape->type = "quad";
        shape->id = "s";
        shape->softEdge = true;
        shape->topWidth = 0.11;
        shape->topValue = 0.12;
        shape->bottomWidth = 0.21;
        shape->bottomValue = 0.22;
        shape->rightWidth = 0.31;
        shape->rightValue = 0.32;
        shape->leftWidth = 0.41;
        shape->leftValue = 0.42;
        // Default rect and quad meshes are enough for the writer; their corners do not matter
        // here.
        shape->setInput(std::make_shared<MpRect>());
        shape->setOutput(std::make_shared<MpQuad>());
        mapping.addShape(shape);
        const std::string text = MpMappingFile::toText(mapping, sources);
        // The whole element must appear verbatim, which pins attribute order and the nine-decimal
        // format.
        EXPECT_NE(text.find(kSoftEdge), std::string::npos) << text;
        Loaded back(text);
        ASSERT_TRUE(back.ok);
        expectSides(*back.mapping.shapes[0]);
    }
}

TEST(MappingFile, TestPatternIsReferencedButNeverWritten) {
    Loaded l;
    auto* shape = new MpShape();
    shape->type = "quad";
    shape->id = "q";
    // The shape refers to the built-in pattern that Loaded added.
    shape->source = l.sources.findById("internal-pattern");
    shape->setInput(std::make_shared<MpRect>());
    shape->setOutput(std::make_shared<MpQuad>());
    l.mapping.addShape(shape);
    // A triangle with no source and no meshes, to check what is written for a bare shape.
    auto* bare = new MpShape();
    bare->type = "triangle";
    bare->id = "t";
    l.mapping.addShape(bare);
    std::string text = MpMappingFile::toText(l.mapping, l.sources);
    // No source element at all: the test pattern is built in and never written, even while a shape
    // uses it.
    EXPECT_EQ(text.find("<source "), std::string::npos);
    EXPECT_NE(text.find("<shape id=\"q\" src=\"internal-pattern\""), std::string::npos);
    // A shape without a source gets no src attribute, but its label is written even when empty.
    EXPECT_NE(text.find("<shape id=\"t\" label=\"\">"), std::string::npos);  // no src without a source

    Loaded back(text);
    ASSERT_TRUE(back.ok);
    // src="internal-pattern" resolves to the pattern the new Loaded added, not to anything in the
    // file.
    EXPECT_EQ(back.mapping.shapes[0]->source, back.sources.sources[0]);
    // With no src and no source of an empty id in the list, the shape stays without a source;
    // compare shape a in the defaults test, where such a source exists.
    EXPECT_FALSE(back.mapping.shapes[1]->source);
}

// Each row: a file, whether load succeeds, and the warnings it logs.
struct ReaderCase {
    const char* name;
    std::string text;
    bool ok;
    std::vector<std::string> warnings;
};

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, ResultAndMessages) {
    const ReaderCase& c = GetParam();
    LogCapture log;
    Loaded l(c.text);
    EXPECT_EQ(l.ok, c.ok);
    // Warnings must match in text, count and order; a case with no warnings expects none.
    EXPECT_EQ(log.messages(OF_LOG_WARNING, ""), c.warnings);
}

// Parse failures log "Cannot load setting xml"; a wrong root, or a missing context or mapping,
// fails without a warning; the version attribute is not checked; a missing list warns and reads as
// empty; bad sources and meshes are skipped or kept with warnings while load still succeeds; a
// UTF-8 byte order mark is accepted only before a parseable document. Labels serve as the gtest
// case names, so they must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Files, Reader,
    ::testing::Values(
        ReaderCase{"Empty", "", false, {"Cannot load setting xml"}},
        ReaderCase{"NotXml", "<zobrel><context>", false, {"Cannot load setting xml"}},
        ReaderCase{"OtherRoot", "<mapping/>", false, {}},
        ReaderCase{"NoContext", "<zobrel><mapping/></zobrel>", false, {}},
        ReaderCase{"NoMapping", "<zobrel><context><sources/></context></zobrel>", false, {}},
        ReaderCase{"AnyVersion", "<zobrel version=\"2.0\">" + file("", "", "").substr(24), true, {}},
        ReaderCase{"NoVersion", "<zobrel>" + file("", "", "").substr(24), true, {}},
        ReaderCase{"NoLists",
                   "<zobrel><context/><mapping/></zobrel>",
                   true,
                   {"mapping file has no sources: read as empty", "mapping file has no displays: read as empty",
                    "mapping file has no shapes: read as empty"}},
        ReaderCase{"UnknownSourceType",
                   file("<source id=\"a\" type=\"Image\" path=\"x\"/><source id=\"b\" type=\"ndi\"/>"
                        "<source id=\"c\" type=\"spout\" name=\"n\"/>",
                        "", ""),
                   true,
                   {"cannot create source:index=0", "cannot create source:index=1"}},
        ReaderCase{"UnknownMeshType",
                   file("", "",
                        "<shape id=\"s\"><type>quad</type><input id=\"i\" type=\"circle\"/>"
                        "<output id=\"o\" type=\"quad\"/></shape>"),
                   true,
                   {"invalid shape type:circle",
                    "shape s () of type \"quad\" has meshes that do not fit its type: it is kept but not drawn"}},
        ReaderCase{"MissingMesh",
                   file("", "", "<shape id=\"s\" label=\"L\"><type>triangle</type></shape>"),
                   true,
                   {"invalid shape type:", "invalid shape type:",
                    "shape s (L) of type \"triangle\" has meshes that do not fit its type: it is kept but not drawn"}},
        ReaderCase{"CollapsedQuad",
                   file("", "",
                        "<shape id=\"s\" label=\"L\"><type>quad</type>"
                        "<input id=\"i\" type=\"rect\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
                        "<output id=\"o\" type=\"quad\"><vertex x=\"30\" y=\"30\"/>"
                        "<vertex x=\"453.333344\" y=\"430\"/><vertex x=\"830\" y=\"510\"/>"
                        "<vertex x=\"453.333344\" y=\"430\"/></output></shape>"),
                   true,
                   {"shape s (L) has corners that collapse onto a point or a line, fold or cross: it is kept but not drawn"}},
        ReaderCase{"BomBeforeRoot", "\xEF\xBB\xBF" + file("", "", ""), true, {}},
        ReaderCase{"BomOnly", "\xEF\xBB\xBF", false, {"Cannot load setting xml"}},
        ReaderCase{"BomAndBracket", "\xEF\xBB\xBF<", false, {"Cannot load setting xml"}}),
    [](const auto& info) { return info.param.name; });

// One file with every kind of missing, malformed or out-of-range value, checked against the
// defaults the reader falls back to.
TEST(MappingFile, DefaultsOfMissingAndMalformedValues) {
    LogCapture log;
    Loaded l(file("<source type=\"video\"/>",
                  "<display id=\"d0\"/><display id=\"d1\" width=\"abc\" height=\"640.5\" x=\" 12\" y=\"+3\""
                  " index=\"99999999999\"/>",
                  std::string("<shape id=\"a\"><type>quad</type><flipType>x</flipType><softEdge/>") + kQuadMeshes +
                      "</shape>"
                      "<shape id=\"b\"><flipType>2</flipType><softEdge topWidth=\"0.25\" leftValue=\"nan\""
                      " rightWidth=\"inf\"/>"
                      "<input id=\"r\" type=\"rect\" x=\"1e999\"/>"
                      "<output id=\"t\" type=\"quad\"><vertex x=\"1\" y=\"2\"/><vertex/></output></shape>"));
    ASSERT_TRUE(l.ok);

    // Index 1 because the test pattern is source 0; a source without id or path keeps empty
    // strings.
    auto source = std::dynamic_pointer_cast<MpSourceVideo>(l.sources.sources.at(1));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->id, "");
    EXPECT_EQ(source->path, "");

    const MpDisplay& plain = *l.mapping.displays.at(0);
    EXPECT_EQ(plain.index, 0);
    EXPECT_EQ(plain.x, 0);
    EXPECT_EQ(plain.y, 0);
    // A display without size reads as 800x480.
    EXPECT_EQ(plain.width, 800);
    EXPECT_EQ(plain.height, 480);
    EXPECT_EQ(plain.label, "");
    const MpDisplay& odd = *l.mapping.displays.at(1);
    EXPECT_EQ(odd.width, 800);   // not a number
    EXPECT_EQ(odd.height, 640);  // read up to the point
    EXPECT_EQ(odd.x, 12);
    EXPECT_EQ(odd.y, 3);
    EXPECT_EQ(odd.index, 0);  // out of range reads as missing, never wrapped

    const MpShape& a = *l.mapping.shapes.at(0);
    EXPECT_EQ(a.flipType, 0);
    EXPECT_TRUE(a.softEdge);
    // An empty softEdge element turns the soft edge on with every width and value left at 0.
    EXPECT_EQ(a.topWidth + a.topValue + a.leftWidth + a.leftValue, 0.0);
    EXPECT_EQ(a.source, source);  // no src is looked up as "", the id of the source without one

    const MpShape& b = *l.mapping.shapes.at(1);
    // Shape b has no type element: its type reads as empty, yet the shape is kept.
    EXPECT_EQ(b.type, "");
    EXPECT_EQ(b.flipType, 2);
    EXPECT_DOUBLE_EQ(b.topWidth, 0.25);
    EXPECT_EQ(b.leftValue, 0.0);   // not finite: the default
    EXPECT_EQ(b.rightWidth, 0.0);
    auto rect = std::static_pointer_cast<MpRect>(b.input);
    // x="1e999" overflows and counts as missing, and the other rect attributes are absent, so all
    // four corners sit at 0,0.
    EXPECT_EQ(rect->getVertices(), (std::vector<glm::vec2>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // Two vertices found: the other corners keep their defaults.
    EXPECT_EQ(b.output->getVertices(), (std::vector<glm::vec2>{{1, 2}, {0, 0}, {830, 510}, {30, 510}}));
}

// A mesh reads no more vertices than its type has: three for the triangle input, four for the quad
// output; a missing y reads as 0.
TEST(MappingFile, ExtraVerticesAreIgnored) {
    Loaded l(file("", "",
                  "<shape id=\"t\"><type>triangle</type>"
                  "<input id=\"i\" type=\"triangle\"><vertex x=\"1\"/><vertex x=\"2\"/><vertex x=\"3\"/>"
                  "<vertex x=\"4\"/></input>"
                  "<output id=\"o\" type=\"quad\"><vertex x=\"1\"/><vertex x=\"2\"/><vertex x=\"3\"/>"
                  "<vertex x=\"4\"/><vertex x=\"5\"/></output></shape>"));
    ASSERT_TRUE(l.ok);
    const MpShape& t = *l.mapping.shapes.at(0);
    EXPECT_EQ(t.input->getVertices(), (std::vector<glm::vec2>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(t.output->getVertices(), (std::vector<glm::vec2>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_FALSE(t.meshesFitType());  // a triangle with a quad output: kept as read
    std::string text = MpMappingFile::toText(l.mapping, l.sources);
    // The output keeps the type it was read with when written back.
    EXPECT_NE(text.find("<output id=\"o\" type=\"quad\">"), std::string::npos);
}

TEST(MappingFile, MissingAndRepeatedIdsGetFreshOnes) {
    LogCapture log;
    // Repeated ids in each list, a display and a shape without ids, a mesh without an id and one
    // with an empty id.
    Loaded l(file("<source id=\"x\" type=\"spout\" name=\"a\"/><source id=\"x\" type=\"spout\" name=\"b\"/>",
                  "<display id=\"d\"/><display id=\"d\"/><display/>",
                  std::string("<shape id=\"s\">") + kQuadMeshes + "</shape><shape id=\"s\">" + kQuadMeshes +
                      "</shape><shape><type>triangle</type><input type=\"triangle\"/>"
                      "<output id=\"\" type=\"triangle\"/></shape>"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.sources.sources[1]->id, "x");
    // The first holder keeps the id and the repeat gets a fresh one.
    EXPECT_NE(l.sources.sources[2]->id, "x");

    std::set<std::string> displayIds, shapeIds, meshIds;
    for (const auto& d : l.mapping.displays) displayIds.insert(d->id);
    for (const auto& s : l.mapping.shapes) {
        shapeIds.insert(s->id);
        meshIds.insert(s->input->id);
        meshIds.insert(s->output->id);
    }
    EXPECT_EQ(displayIds.size(), 3u);
    EXPECT_EQ(shapeIds.size(), 3u);
    EXPECT_EQ(meshIds.size(), 6u);
    EXPECT_EQ(l.mapping.displays[0]->id, "d");
    EXPECT_EQ(l.mapping.shapes[0]->id, "s");
    EXPECT_EQ(l.mapping.shapes[0]->input->id, "i");
    // Each index by id holds every element, so no repeat overwrote an earlier one.
    EXPECT_EQ(l.mapping.meshesById.size(), 6u);
    EXPECT_EQ(l.mapping.shapesById.size(), 3u);
    EXPECT_EQ(l.mapping.displaysById.size(), 3u);

    auto warnings = log.messages(OF_LOG_WARNING, "");
    ASSERT_EQ(warnings.size(), 9u);  // source x, display x2, shape x2, mesh: i, o twice, and two without
    // Source warnings come before display warnings, and the fresh id is named in the message.
    EXPECT_EQ(warnings[0], "source id x is used twice: given the id " + l.sources.sources[2]->id);
    EXPECT_EQ(warnings[1].rfind("display id d is used twice: given the id ", 0), 0u) << warnings[1];
    EXPECT_EQ(warnings[2].rfind("display without id: given the id ", 0), 0u) << warnings[2];
}

// Hand-edited files: a source may take an id that the test pattern or an
// earlier source holds. Deleting a source removes every source of its id,
// so each must have its own; the shapes keep showing what they showed.
TEST(MappingFile, ASourceOfATakenIdGetsAFreshOneAndShapesKeepTheFirst) {
    // Shape a names the test pattern's id, b a repeated id and c no src, which is looked up as "".
    const std::string shapes = std::string("<shape id=\"a\" src=\"internal-pattern\">") + kQuadMeshes +
                               "</shape><shape id=\"b\" src=\"p\">" + kQuadMeshes +
                               "</shape><shape id=\"c\">" + kQuadMeshes + "</shape>";
    LogCapture log;
    // One source claims the test pattern's id, two share p and two have no id.
    Loaded l(
        file("<source id=\"internal-pattern\" type=\"video\" path=\"/v/clip.mp4\"/>"
             "<source id=\"p\" type=\"image\" path=\"/i/first.png\"/>"
             "<source id=\"p\" type=\"image\" path=\"/i/second.png\"/>"
             "<source type=\"spout\" name=\"first\"/><source type=\"spout\" name=\"second\"/>",
             "", shapes));
    ASSERT_TRUE(l.ok);
    const auto& s = l.sources.sources;
    // The test pattern plus all five sources of the file: none is dropped.
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0]->id, "internal-pattern");
    // The built-in pattern keeps its id; the file's video that claimed it is s[1] with a fresh
    // one.
    EXPECT_TRUE(s[0]->builtIn);
    EXPECT_EQ(s[2]->id, "p");
    EXPECT_EQ(s[4]->id, "");  // the first without id keeps the empty id
    std::set<std::string> ids;
    for (const auto& source : s) ids.insert(source->id);
    EXPECT_EQ(ids.size(), s.size());
    std::vector<std::string> sourceWarnings;  // the shapes' meshes share ids too
    for (const std::string& w : log.messages(OF_LOG_WARNING, ""))
        if (w.rfind("source ", 0) == 0) sourceWarnings.push_back(w);
    // The second source without id gets a fresh id and its own warning; the first is not warned
    // about.
    EXPECT_EQ(sourceWarnings,
              (std::vector<std::string>{"source id internal-pattern is used twice: given the id " + s[1]->id,
                                        "source id p is used twice: given the id " + s[3]->id,
                                        "source without id: given the id " + s[5]->id}));

    // Each shape shows the first source of the id it names, as it did.
    EXPECT_EQ(l.mapping.shapes[0]->source, s[0]);
    EXPECT_EQ(l.mapping.shapes[1]->source, s[2]);
    EXPECT_EQ(l.mapping.shapes[2]->source, s[4]);

    // Deleting one source leaves the other of the same written id.
    MpSourceList after = l.sources;
    after.removeById("p");
    // Each removal takes only the first holder of the id, since the others now have their own.
    after.removeById("internal-pattern");
    ASSERT_EQ(after.sources.size(), 4u);
    EXPECT_EQ(after.sources[0], s[1]);
    EXPECT_EQ(after.sources[1], s[3]);

    // Saved, the new ids are the file's own: read again, nothing changes.
    const std::string saved = MpMappingFile::toText(l.mapping, l.sources);
    log.clear();
    Loaded back(saved);
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(log.messages(OF_LOG_WARNING, "").empty());
    EXPECT_EQ(MpMappingFile::toText(back.mapping, back.sources), saved);
}

TEST(MappingFile, TextValuesSurviveARoundTrip) {
    // XML's special characters, quotes, control characters, non-ASCII text, entity-like text and
    // the empty label must all come back as typed.
    const std::string labels[] = {"a & b < c > d", "say \"hi\"", "it's", "two\nlines", "tab\there",
                                  "Bühne 映像 🎥", "&#x41; stays as typed", ""};
    Loaded l;
    for (const std::string& label : labels) {
        // A tiny display; only its label matters here.
        auto* d = new MpDisplay(0, 0, 1, 1);
        d->label = label;
        l.mapping.addDisplay(d);
    }
    l.sources.add(new MpSourceImage("i", "/media/ünïcode & <odd> \"name\".png"));
    Loaded back(MpMappingFile::toText(l.mapping, l.sources));
    ASSERT_TRUE(back.ok);
    // Checks the count first so the loop below cannot read past the list.
    ASSERT_EQ(back.mapping.displays.size(), std::size(labels));
    for (size_t i = 0; i < std::size(labels); ++i) EXPECT_EQ(back.mapping.displays[i]->label, labels[i]);
    // Source 1, after the test pattern.
    EXPECT_EQ(std::static_pointer_cast<MpSourceImage>(back.sources.sources[1])->path,
              "/media/ünïcode & <odd> \"name\".png");
}

// Names are bytes on Linux. Every name reads back as it was written, and a
// second save writes the same text (no layer of escaping is added), whether
// or not it is UTF-8.
TEST(MappingFile, FileNamesOfAnyBytesRoundTripExactly) {
    const std::string names[] = {
        // UTF-8, as typed or dropped
        "/m/caf\xc3\xa9.png", "/m/two\nlines.png", "/m/say \"hi\" it's.png", "/m/a & b <c>.png",
        "/m/&amp; &#x41; &lt;.png", "/m/\xf0\x9f\x8e\xa5 \xe6\x98\xa0\xe5\x83\x8f.png", "/m/  spaced  .png",
        // not UTF-8: as files written before such names were refused hold them
        "/m/x\xe9\"q.png", "/m/\xe9&b.png", "/m/caf\xe9 &amp; x.png", "/m/\xe9<\xe9>\xe9'.png",
        "/m/\xe9\n.png", "/m/\xc3", "/m/\xc3\"", "/m/\xf0\x9f\x8e", "/m/\x80\xbf\xff",
        "/m/\xed\xb3\xa9 \xed\xb2\x80.png",  // what a stray byte is read through
        "/m/\xed\xa0\x80.png", "/m/\xc0\xaf.png",
    };
    Loaded l;
    for (const std::string& name : names) {
        // The ids carry the same bytes, prefixed so that each is unique.
        l.sources.add(new MpSourceImage("id " + name, name));
        // The fifth argument gives the display its id.
        auto* d = new MpDisplay(0, 0, 1, 1, "display " + name);
        d->label = name;
        l.mapping.addDisplay(d);
    }
    const std::string text = MpMappingFile::toText(l.mapping, l.sources);
    LogCapture log;
    Loaded back(text);
    ASSERT_TRUE(back.ok);
    // Bytes that are not UTF-8 read back without a warning.
    EXPECT_TRUE(log.messages(OF_LOG_WARNING, "").empty());
    ASSERT_EQ(back.sources.sources.size(), std::size(names) + 1);
    ASSERT_EQ(back.mapping.displays.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        const auto& image = static_cast<const MpSourceImage&>(*back.sources.sources[i + 1]);
        EXPECT_EQ(image.path, names[i]);
        EXPECT_EQ(image.id, "id " + names[i]);
        EXPECT_EQ(back.mapping.displays[i]->label, names[i]);
        EXPECT_EQ(back.mapping.displays[i]->id, "display " + names[i]);
    }
    // A second save gives the same text, so no extra escaping is added on each pass.
    EXPECT_EQ(MpMappingFile::toText(back.mapping, back.sources), text);
}

// Files that hold bytes that are not UTF-8, as earlier saves and other
// programs wrote them: each byte reads back as it stands, entities around it
// are read as entities.
TEST(MappingFile, BytesThatAreNotUtf8ReadAsTheyStand) {
    // In the last row the read text is split into two literals because a hex escape takes every
    // following hex digit, so "\xe9A" would not be two bytes.
    const struct {
        const char* written;  // between the quotes of a path attribute
        const char* read;
    } cases[] = {
        {"caf\xe9 &amp; x.png", "caf\xe9 & x.png"},
        {"x\xe9&quot;q.png", "x\xe9\"q.png"},
        {"\xe9&amp;b.png", "\xe9&b.png"},
        {"\xe9&amp;amp;b.png", "\xe9&amp;b.png"},  // what a save added before
        {"end\xc3", "end\xc3"},                     // cut short right before the quote
        {"\xe9&#x41;\xe9", "\xe9"
                           "A\xe9"},
    };
    // Each row gets a fresh model and log, so warnings and sources do not carry over between rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        LogCapture log;
        // The display label is a lone byte that is not UTF-8, read in the same file as the path.
        Loaded l(file(std::string("<source id=\"s\" type=\"image\" path=\"") + c.written + "\"/>",
                      "<display id=\"d\" label=\"\xe9\"/>", ""));
        ASSERT_TRUE(l.ok);
        EXPECT_TRUE(log.messages(OF_LOG_WARNING, "").empty());
        ASSERT_EQ(l.sources.sources.size(), 2u);
        EXPECT_EQ(static_cast<const MpSourceImage&>(*l.sources.sources[1]).path, c.read);
        ASSERT_EQ(l.mapping.displays.size(), 1u);
        EXPECT_EQ(l.mapping.displays[0]->label, "\xe9");
    }
}

TEST(MappingFile, NumbersAreWrittenAndReadInTheCLocale) {
    // de_DE writes a comma as the decimal point, so a writer or reader that follows the process
    // locale would fail here; setlocale returns null when that locale is not installed.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all provides de_DE.UTF-8";
    Loaded l(file("", "", std::string("<shape id=\"s\"><type>quad</type><softEdge topValue=\"0.5\"/>") +
                              kQuadMeshes + "</shape>"));
    ASSERT_TRUE(l.ok);
    EXPECT_DOUBLE_EQ(l.mapping.shapes[0]->topValue, 0.5);
    // 0.2f is 0.20000000298... as a float, so the nine decimals below show 0.200000003.
    std::static_pointer_cast<MpRect>(l.mapping.shapes[0]->input)->setRect(0.2f, 1.5f, 830, 0);
    std::string text = MpMappingFile::toText(l.mapping, l.sources);
    // Restored before checking, so later tests run in the C locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(text.find("x=\"0.200000003\" y=\"1.500000000\" width=\"830.000000000\" height=\"0.000000000\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("topValue=\"0.500000000\""), std::string::npos);
}

// With nine decimals the rounding error is at most 5e-10; from 1/64 up a float's spacing is at
// least 2^-29, about 1.9e-9, so the nearest float is always the one written. Below 1/64 the
// spacing is 2^-30 and half of it, about 4.7e-10, is less than the rounding error.
TEST(MappingFile, FloatsReadBackExactlyFrom1Over64Up) {
    Loaded l(file("", "", std::string("<shape id=\"s\">") + kQuadMeshes + "</shape>"));
    auto rect = std::static_pointer_cast<MpRect>(l.mapping.shapes.at(0)->input);
    const float values[] = {0.2f, 0.015625f, 1.0f / 3.0f, 1919.999f, -0.7f, 123456.79f};
    for (float v : values) {
        // v * 3 is computed in float both here and in the check, so the comparison is exact.
        rect->setRect(v, -v, v * 3, 0);
        Loaded back(MpMappingFile::toText(l.mapping, l.sources));
        auto r = std::static_pointer_cast<MpRect>(back.mapping.shapes.at(0)->input);
        EXPECT_EQ(r->x, v);
        EXPECT_EQ(r->y, -v);
        EXPECT_EQ(r->width, v * 3);
    }
}

TEST_F(TempDir, LoadFailuresAppendNothing) {
    struct Case {
        fs::path path;
        std::vector<std::string> warnings;
    };
    // A file of zero bytes.
    std::ofstream(dir / "empty.zbm").close();
    {
        // Nested far too deeply for a recursive parser: refused, not a crash.
        std::ofstream deep(dir / "deep.zbm");
        deep << "<zobrel><context><sources>";
        // 60000 unclosed source elements in a row.
        for (int i = 0; i < 60000; ++i) deep << "<source>";
        deep << "</sources></context><mapping/></zobrel>";
    }
    // Parse failures log one warning, a missing path "Cannot load", and a folder the reason first
    // and then the usual warning.
    const Case cases[] = {
        {dir / "deep.zbm", {"Cannot load setting xml"}},
        {dir / "absent.zbm", {"Cannot load " + (dir / "absent.zbm").string()}},
        {dir,
         {"cannot read " + dir.string() + ": it is a folder, not a regular file",
          "Cannot load " + dir.string()}},
        {dir / "empty.zbm", {"Cannot load setting xml"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        MpMapping mapping;
        MpSourceList sources;
        EXPECT_FALSE(MpMappingFile().load(c.path.string(), mapping, sources));
        EXPECT_EQ(log.messages(OF_LOG_WARNING, ""), c.warnings);
        // A load that fails leaves the model and source list as empty as they were given.
        EXPECT_TRUE(mapping.shapes.empty() && mapping.displays.empty() && sources.sources.empty());
    }
    // A missing mapping element keeps the sources read before it.
    MpMapping mapping;
    MpSourceList sources;
    // Reached the mapping element missing, fromText fails yet keeps the sources it has already
    // read.
    EXPECT_FALSE(MpMappingFile::fromText("<zobrel><context><sources><source id=\"a\" type=\"spout\"/></sources>"
                                         "</context></zobrel>",
                                         mapping, sources));
    EXPECT_EQ(sources.sources.size(), 1u);
}

// A mapping path that names no regular file (the preferences may name
// /dev/zero, a FIFO may take a mapping's name) is refused at once, with the
// reader's usual warning after the one that says why; a link to a mapping
// opens it.
TEST_F(TempDir, NamesThatAreNotRegularFilesAreRefusedAtOnce) {
    using namespace irregular_files;
    Watchdog watchdog;
    const fs::path real = dir / "real.zbm";
    // A real mapping with one source, so a readable entry shows as exactly one source after load.
    std::ofstream(real) << "<zobrel><context><sources><source id=\"s\" type=\"spout\" name=\"n\"/></sources>"
                           "</context><mapping><displays/><shapes/></mapping></zobrel>";
    // /dev/zero is never read: it counts as not readable.
    std::vector<std::pair<std::string, bool>> paths = {{"/dev/zero", false}};
    for (const Case& c : kCases) {
        // Numbered by position in the list, so every entry gets its own name.
        const fs::path at = dir / ("special-" + std::to_string(paths.size()) + ".zbm");
        // Creates an entry of the case's kind at that path, with the real mapping as its target.
        ASSERT_TRUE(make(at, c.kind, real)) << c.name;
        paths.emplace_back(at.string(), c.readable);
    }
    for (const auto& [path, readable] : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        MpMapping mapping;
        MpSourceList sources;
        // The load result must match whether the case is readable at all.
        EXPECT_EQ(MpMappingFile().load(path, mapping, sources), readable);
        EXPECT_EQ(sources.sources.size(), readable ? 1u : 0u);
        const auto warnings = log.messages(OF_LOG_WARNING, "");
        if (readable) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // Exactly two warnings: the kind of entry, then the reader's usual "Cannot load".
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_EQ(warnings[0].rfind("cannot read " + path + ": it is ", 0), 0u) << warnings[0];
        EXPECT_EQ(warnings[1], "Cannot load " + path);
    }
}

TEST_F(TempDir, SavingIntoAMissingFolderFailsAndLeavesNothing) {
    Loaded l;
    EXPECT_FALSE(MpMappingFile().save((dir / "no" / "such.zbm").string(), l.mapping, l.sources));
    // A failed save creates no folder on the way.
    EXPECT_FALSE(fs::exists(dir / "no"));
}
