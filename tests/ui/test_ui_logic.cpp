// The rules of the panes and panels that need no widgets: labels, the shape
// list's selection, dropped files, the soft-edge set-up and monitor choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "LogCapture.h"
#include "mapping/MpDisplay.h"
#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"
#include "mapping/MpSource.h"
#include "ui/UiMonitors.h"
#include "ui/UiPaneSelection.h"
#include "ui/UiSoftEdge.h"
#include "ui/UiSourceIntake.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- labels

std::string uniqueAmong(const std::string& prefix, const std::set<std::string>& taken) {
    // The predicate says a label is taken only when that exact string is in the set, so each test
    // decides precisely which candidates count as used.
    return makeUniqueLabel(prefix, [&](const std::string& l) { return taken.count(l) > 0; });
}

// Numbering starts at 1 and takes the first gap: with PROJ1 and PROJ3 taken, PROJ2 comes out even
// though PROJ4 is also free.
TEST(UniqueLabel, FirstFreeNumberExactMatchOnly) {
    EXPECT_EQ(uniqueAmong("PROJ", {}), "PROJ1");
    EXPECT_EQ(uniqueAmong("PROJ", {"PROJ1", "PROJ3"}), "PROJ2");
    // Case counts, and near misses block nothing.
    EXPECT_EQ(uniqueAmong("PROJ", {"proj1", "PROJ01", "PROJ 1", "PROJ"}), "PROJ1");
    // TRI1 belongs to another prefix and blocks nothing, so only QUAD1 counts and QUAD2 comes out.
    EXPECT_EQ(uniqueAmong("QUAD", {"QUAD1", "TRI1"}), "QUAD2");
}

// Candidates run from 1 to 9998. When all of them are taken, makeUniqueLabel returns the bare
// prefix and does not go on to 9999.
TEST(UniqueLabel, AllNumbersTakenGivesTheBarePrefix) {
    std::set<std::string> taken;
    for (int n = 1; n <= 9998; ++n) taken.insert("TRI" + std::to_string(n));
    EXPECT_EQ(uniqueAmong("TRI", taken), "TRI");
    // With only TRI9998 free, the result shows that the search still reaches the last number.
    taken.erase("TRI9998");
    EXPECT_EQ(uniqueAmong("TRI", taken), "TRI9998");
}

// ------------------------------------------------------------- selection

struct SelectCase {
    // Used both as the printed case name and as the generated test name.
    const char* name;
    std::vector<bool> before;  // after the kit's flip, for a click in the list
    // The name of the clicked row, which may match none of the five rows.
    std::string id;
    // The anchor for a shift range. An empty or unknown name means there is no anchor.
    std::string lastClicked;
    // Two flags. Going by the case names, the first acts as ctrl and the second as shift.
    UiSelectKeys keys;
    // The expected checked states once applyShapeSelection has run.
    std::vector<bool> after;
};

class ShapeSelection : public testing::TestWithParam<SelectCase> {};

// applyShapeSelection edits `checked` in place, index by index against `names` in list order.
TEST_P(ShapeSelection, CheckedStates) {
    const SelectCase& c = GetParam();
    // Five rows, so each bool vector in the table lines up with a to e.
    const std::vector<std::string> names{"a", "b", "c", "d", "e"};
    std::vector<bool> checked = c.before;
    applyShapeSelection(checked, names, c.id, c.lastClicked, c.keys);
    EXPECT_EQ(checked, c.after);
}

// One-letter names keep each row of the case table on one line.
const bool T = true, F = false;
// Traced cases: a plain click leaves only the clicked row checked, and an unknown id clears every
// row. Ctrl keeps the states as the kit left them, even with shift held. Shift checks every row
// between the anchor and the click in either direction and keeps rows outside the range: anchor d,
// click b sets b to d, and e stays checked. Without an anchor the range starts at the first row.
// If both names are unknown, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ShapeSelection,
    testing::Values(
        SelectCase{"plain_only_the_clicked", {T, F, T, F, T}, "c", "", {}, {F, F, T, F, F}},
        // The kit flipped an already checked toggle off: the plain click checks it again.
        SelectCase{"plain_on_checked_undoes_the_flip", {F, F, F, F, F}, "b", "a", {}, {F, T, F, F, F}},
        SelectCase{"plain_unknown_id_clears", {T, T, F, F, F}, "zz", "", {}, {F, F, F, F, F}},
        SelectCase{"ctrl_keeps_the_flip", {T, F, T, F, F}, "c", "a", {T, F}, {T, F, T, F, F}},
        SelectCase{"ctrl_with_shift_is_ctrl", {F, T, F, F, F}, "e", "a", {T, T}, {F, T, F, F, F}},
        SelectCase{"shift_range_up", {F, F, F, F, T}, "b", "d", {F, T}, {F, T, T, T, T}},
        SelectCase{"shift_range_down_keeps_outside", {T, F, F, F, F}, "e", "c", {F, T}, {T, F, T, T, T}},
        SelectCase{"shift_without_anchor_from_first", {F, F, F, F, F}, "c", "", {F, T}, {T, T, T, F, F}},
        SelectCase{"shift_both_unknown_changes_nothing", {F, T, F, F, F}, "x", "y", {F, T}, {F, T, F, F, F}}),
    [](const testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

// ----------------------------------------------------------- dropped files

TEST(DroppedFileKind, LastDotOfTheWholePathAnyCase) {
    // mediaKindOf lower-cases the text after the last dot of the whole path, folders included, and
    // sorts it into image, video or unknown.
    const std::pair<const char*, UiMediaKind> cases[] = {
        {"/home/u/photo.JPG", UiMediaKind::image},
        {"/x/a.b/pic.TiFf", UiMediaKind::image},
        {"clip.MP4", UiMediaKind::video},
        {"/v/film.mpeg", UiMediaKind::video},
        {"/v/x.rm", UiMediaKind::video},
        {"/d/notes.txt", UiMediaKind::unknown},
        {"/d/archive.tar.gz", UiMediaKind::unknown},
        {"/d/png", UiMediaKind::unknown},           // no dot at all: the whole path
        {"/d/photos.png/image", UiMediaKind::unknown},  // the only dot in a folder
        {"/d/trailing.", UiMediaKind::unknown},
        {"/d/\xc3\xa9t\xc3\xa9.PNG", UiMediaKind::image},
    };
    // The path is streamed on failure so the report names the case that broke.
    for (const auto& [path, kind] : cases) EXPECT_EQ(mediaKindOf(path), kind) << path;
    // The last dot sits in a folder name, so everything after it, slash included, is taken as the
    // extension.
    EXPECT_EQ(fileExtensionOf("/a.b/c"), "b/c");
    // Without any dot the whole path comes back unchanged.
    EXPECT_EQ(fileExtensionOf("noext"), "noext");
    EXPECT_EQ(fileExtensionOf("X.\xc3\x89PNG"), "\xc3\x89png");  // only ASCII is lowered
}

// Each test gets its own temporary folder. Its name includes the process id and the test name, so
// two runs or two tests don't share one.
class DropTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zb-ui-drop-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // Removes the folder and everything copied or written into it.
    void TearDown() override { fs::remove_all(dir); }

    // A copy of a small PNG under this name in the test folder.
    std::string image(const std::string& name) {
        // u8path reads the name as UTF-8, so the non-ASCII names below become the intended file
        // names.
        const fs::path p = dir / fs::u8path(name);
        // With default options copy_file throws if the target already exists, so each name can be
        // made only once per test.
        fs::copy_file(fs::path(ZB_TEST_DATA_DIR) / "tiny.png", p);
        return p.u8string();
    }
    // A file whose extension promises a picture but whose content cannot load.
    std::string garbage(const std::string& name) {
        const fs::path p = dir / fs::u8path(name);
        std::ofstream(p) << "not a picture";
        return p.u8string();
    }
    // Every message meant for the user is appended to `told`, in the order it is raised.
    void drop(const std::vector<std::string>& paths) {
        addDroppedFiles(sources, paths, [&](const std::string& m) { told.push_back(m); });
    }
    // The cast is chosen from the type string, so only "image" and "video" are meaningful here.
    std::vector<std::string> paths(const std::string& type) const {
        std::vector<std::string> out;
        for (auto& s : sources.filterByType(type))
            out.push_back(type == "image" ? static_cast<MpSourceImage&>(*s).path : static_cast<MpSourceVideo&>(*s).path);
        return out;
    }

    fs::path dir;
    // The list the drops are added to. It starts empty in each test.
    MpSourceList sources;
    // The user messages collected by drop, in order.
    std::vector<std::string> told;
};

TEST_F(DropTest, BadMiddleFileOneMessageOthersAdded) {
    const std::string first = image("first.png");
    // This file is never created; it is refused by its extension alone.
    const std::string middle = (dir / "notes.txt").string();
    const std::string third = image("third.PNG");
    drop({first, middle, third});
    // The message is the prefix followed directly by the full path, with no space between.
    EXPECT_EQ(told, std::vector<std::string>{"File type is unknown:" + middle});
    EXPECT_EQ(paths("image"), (std::vector<std::string>{first, third}));
    for (auto& s : sources.sources) {
        // Each added source gets a 36-character id.
        EXPECT_EQ(s->id.size(), 36u);
        // Dropped files are marked as not internal.
        EXPECT_FALSE(static_cast<MpSourceImage&>(*s).internal);
    }
}

// Both broken files are refused with the same "Failed to load image:" message, the video one
// included.
TEST_F(DropTest, UnloadableImageAndVideoAreRefusedByName) {
    const std::string img = garbage("broken.png");
    const std::string vid = garbage("broken.mp4");
    // Captures log output for the rest of this scope, so the notices raised by the failed loads
    // can be counted.
    LogCapture log;
    drop({img, vid});
    EXPECT_EQ(told, (std::vector<std::string>{"Failed to load image:" + img, "Failed to load image:" + vid}));
    EXPECT_TRUE(sources.sources.empty());
    EXPECT_EQ(log.messages(OF_LOG_NOTICE).size(), 4u);  // each path, each "source image is invalid"
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "source image is invalid"));
}

// Dropping a path again adds nothing, whether it comes in a later drop or twice within the same
// drop, and no message is shown.
TEST_F(DropTest, SameFileTwiceLeavesOneEntrySilently) {
    const std::string p = image("twice.png");
    drop({p});
    drop({p, p});
    EXPECT_EQ(paths("image"), std::vector<std::string>{p});
    EXPECT_TRUE(told.empty());
}

TEST_F(DropTest, NamesWithAnyCharactersArePlainPaths) {
    // Spaces, quotes, a newline, shell syntax, a leading dash and a percent escape are all kept
    // literally in the stored path.
    const std::vector<std::string> names = {"with space.png", "quote\"and'apos.png", "new\nline.png",
                                            "\xe7\x94\xbb\xe5\x83\x8f \xc3\xa9.png", "$(echo no).png",
                                            "-leading-dash.png", "percent%20.png"};
    std::vector<std::string> dropped;
    for (const std::string& n : names) dropped.push_back(image(n));
    drop(dropped);
    EXPECT_TRUE(told.empty()) << told.front();
    // Every file is added, in drop order.
    EXPECT_EQ(paths("image"), dropped);
    // getName gives the file name without its folder. Index 3 is the fourth name in the list.
    EXPECT_EQ(sources.sources.at(3)->getName(), "\xe7\x94\xbb\xe5\x83\x8f \xc3\xa9.png");
}

// Linux takes any bytes for a name; a mapping file holds UTF-8. Such a file
// is refused at the drop, by a name the message box can show, even where it
// is a picture that loads; the good files of the drop are added.
TEST_F(DropTest, NamesThatAreNotUtf8AreRefusedByName) {
    const struct {
        std::string name, shown;
    } bad[] = {
        {"x\xe9\"q.png", "x\\xE9\"q.png"},           // Latin-1 é, then a quote
        {"\xe9&b.png", "\\xE9&b.png"},               // first, then an ampersand
        {"caf\xc3.png", "caf\\xC3.png"},             // a sequence cut short
        {"\xed\xa0\x80.png", "\\xED\\xA0\\x80.png"},  // an encoded surrogate
        {"\xc0\xaf.mp4", "\\xC0\\xAF.mp4"},          // an overlong '/'
        {"\xe9.txt", "\\xE9.txt"},                   // before the type is looked at
    };
    // A valid UTF-8 name with non-ASCII letters and the characters & < > is accepted.
    const std::string good = image("caf\xc3\xa9 & <x>.png");
    std::vector<std::string> dropped{good};
    std::vector<std::string> expected;
    for (const auto& b : bad) {
        // On POSIX a path built from std::string keeps the raw bytes.
        const fs::path p = dir / b.name;  // the bytes as they are
        fs::copy_file(fs::path(ZB_TEST_DATA_DIR) / "tiny.png", p);
        dropped.push_back(p.string());
        // In the shown form, each byte that is not part of valid UTF-8 is written as \x followed
        // by two uppercase hex digits; the folder and valid characters stay as they are. One
        // message per file, in drop order.
        expected.push_back("File name is not valid UTF-8:" + dir.string() + "/" + b.shown);
    }
    drop(dropped);
    EXPECT_EQ(told, expected);
    EXPECT_EQ(paths("image"), std::vector<std::string>{good});
    // The .mp4 file is refused before its type is considered, so no video source appears.
    EXPECT_TRUE(paths("video").empty());
}

// ---------------------------------------------------------- soft edges

struct Quad {
    // Each Quad owns its shape, so the shapes live as long as the test's Quads.
    std::unique_ptr<MpShape> shape = std::make_unique<MpShape>();
    // The input is an MpRect with the given position and size, which is what the soft-edge setup
    // reads. The output is an empty MpQuad.
    Quad(float x, float y, float w, float h) {
        shape->type = "quad";
        auto rect = std::make_shared<MpRect>();
        rect->x = x, rect->y = y, rect->width = w, rect->height = h;
        shape->setInput(rect);
        shape->setOutput(std::make_shared<MpQuad>());
    }
};

// top, bottom, left, right: width then value
using Edges = std::array<double, 8>;
// The same order as the Edges comment above, so failure output can be read side by side.
Edges edgesOf(const MpShape& s) {
    return {s.topWidth, s.topValue, s.bottomWidth, s.bottomValue, s.leftWidth, s.leftValue, s.rightWidth, s.rightValue};
}

// a spans x 0 to 800 and b spans 700 to 1500 at the same height. The overlap is 100 pixels, and
// 100 / 800 = 0.125 becomes a's right width and b's left width, each with value 0.5.
TEST(AutoSoftEdge, SideBySideOverlapOfOneEighth) {
    Quad a(0, 0, 800, 480), b(700, 0, 800, 480);
    a.shape->topWidth = 0.9;  // every value is rewritten
    autoSetupSoftEdge({a.shape.get(), b.shape.get()});
    EXPECT_TRUE(a.shape->softEdge);
    EXPECT_TRUE(b.shape->softEdge);
    EXPECT_EQ(edgesOf(*a.shape), (Edges{0, 0, 0, 0, 0, 0, 0.125, 0.5}));
    EXPECT_EQ(edgesOf(*b.shape), (Edges{0, 0, 0, 0, 0.125, 0.5, 0, 0}));
}

// The overlap is 100 rows of a 400 height, so 100 / 400 = 0.25 goes on a's bottom and on b's top.
TEST(AutoSoftEdge, StackedOverlapUsesTheHeight) {
    Quad a(0, 0, 800, 400), b(0, 300, 800, 400);
    autoSetupSoftEdge({a.shape.get(), b.shape.get()});
    EXPECT_EQ(edgesOf(*a.shape), (Edges{0, 0, 0.25, 0.5, 0, 0, 0, 0}));
    EXPECT_EQ(edgesOf(*b.shape), (Edges{0.25, 0.5, 0, 0, 0, 0, 0, 0}));
}

// In each of these layouts the softEdge flag is still set on both shapes, yet every width and
// value ends up zero: full cover, a 50 x 50 square overlap, a shared edge of zero width and a gap.
TEST(AutoSoftEdge, NoSideForIdenticalSquareBandOrApart) {
    struct Case {
        const char* what;
        Quad a, b;
    };
    Case cases[] = {
        {"identical", Quad(0, 0, 800, 480), Quad(0, 0, 800, 480)},
        {"square band", Quad(0, 0, 100, 100), Quad(50, 50, 100, 100)},
        {"touching", Quad(0, 0, 100, 100), Quad(100, 0, 100, 100)},
        {"apart", Quad(0, 0, 100, 100), Quad(300, 0, 100, 100)},
    };
    for (Case& c : cases) {
        // A preset value proves that the setup also clears values it doesn't set.
        c.a.shape->leftValue = 0.7;
        autoSetupSoftEdge({c.a.shape.get(), c.b.shape.get()});
        EXPECT_TRUE(c.a.shape->softEdge && c.b.shape->softEdge) << c.what;
        EXPECT_EQ(edgesOf(*c.a.shape), Edges{}) << c.what;
        EXPECT_EQ(edgesOf(*c.b.shape), Edges{}) << c.what;
    }
}

// mid spans 0 to 1000 by 0 to 400. upper overlaps it by 100 x 200 and narrow by 50 x 400, both
// 20000. On this tie the earlier one in the list wins: narrow first gives 50 / 1000 = 0.05, and
// upper first gives 100 / 1000 = 0.1.
TEST(AutoSoftEdge, LargestAreaWinsTheEarlierOnATie) {
    // Two neighbours on the right of `mid` with equal areas, 100 x 200 and 50 x 400.
    Quad mid(0, 0, 1000, 400), upper(900, -200, 500, 400), narrow(950, 0, 500, 400);
    autoSetupSoftEdge({mid.shape.get(), narrow.shape.get(), upper.shape.get()});
    EXPECT_FLOAT_EQ(mid.shape->rightWidth, 0.05f);
    autoSetupSoftEdge({mid.shape.get(), upper.shape.get(), narrow.shape.get()});
    EXPECT_FLOAT_EQ(mid.shape->rightWidth, 0.1f);

    // A larger overlap beats an earlier one.
    Quad m(0, 0, 1000, 400), small(950, 0, 500, 400), big(800, 0, 500, 400);
    autoSetupSoftEdge({m.shape.get(), small.shape.get(), big.shape.get()});
    EXPECT_FLOAT_EQ(m.shape->rightWidth, 0.2f);
    EXPECT_EQ(m.shape->rightValue, 0.5);
}

// A shape whose input is not an MpRect is left out: its softEdge stays false, its values stay as
// they were, and one warning is logged for it.
TEST(AutoSoftEdge, ShapeWithoutRectInputIsSkippedWithAWarning) {
    Quad a(0, 0, 800, 480), b(700, 0, 800, 480);
    Quad odd(0, 0, 800, 480);
    odd.shape->label = "QUAD9";
    odd.shape->setInput(std::make_shared<MpQuad>());  // as a hand-edited file can have it
    odd.shape->leftWidth = 0.3;
    // A shape with a null input is skipped in the same way and raises the second warning.
    Quad none(0, 0, 1, 1);
    none.shape->setInput(nullptr);
    LogCapture log;
    autoSetupSoftEdge({odd.shape.get(), a.shape.get(), none.shape.get(), b.shape.get()});
    EXPECT_FALSE(odd.shape->softEdge);
    EXPECT_FALSE(none.shape->softEdge);
    EXPECT_EQ(odd.shape->leftWidth, 0.3);
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), 2u);
    // The first warning names the odd shape by its label.
    EXPECT_NE(log.messages(OF_LOG_WARNING).at(0).find("QUAD9"), std::string::npos);
    // The others are set up among themselves.
    EXPECT_EQ(edgesOf(*a.shape), (Edges{0, 0, 0, 0, 0, 0, 0.125, 0.5}));
}

// -------------------------------------------------------------- monitors

TEST(MonitorChoice, OptionTextsAndUnreadableMonitorsLeftOut) {
    // The entry flagged false is left out of the options. Each option's text starts with the
    // monitor's position in the input list, not with its option position.
    const std::vector<UiMonitor> monitors = {
        {true, "DUMMY0", 1920, 1080}, {false, "", 0, 0}, {true, "\xc3\xa9" "cran 2", 1280, 720}};
    LogCapture log;
    const std::vector<UiMonitorOption> options = monitorOptions(monitors);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].text, "0:DUMMY0 1920*1080");
    EXPECT_EQ(options[1].text, "2:\xc3\xa9" "cran 2 1280*720");
    EXPECT_EQ(options[1].monitor, 2);
    // Maps a monitor index to its option index, or -1 when that monitor has no option.
    EXPECT_EQ(optionOfMonitor(options, 2), 1);
    EXPECT_EQ(optionOfMonitor(options, 1), -1);
    // A single warning, for the monitor that was left out.
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), 1u);
}

TEST(MonitorChoice, BindsAConnectedReadableMonitorOnly) {
    const std::vector<UiMonitor> monitors = {{true, "A", 1920, 1080}, {true, "B", 1280, 720}, {false, "", 0, 0}};
    // The x and y given here must survive the choice; only the index and the size are replaced.
    MpDisplay display(100, 50, 10, 20);
    LogCapture log;
    EXPECT_TRUE(chooseMonitor(display, 1, monitors));
    // One notice giving the chosen index and width.
    EXPECT_EQ(log.messages(OF_LOG_NOTICE), std::vector<std::string>{"ondropdown:1,1280"});
    EXPECT_EQ(display.index, 1);
    EXPECT_EQ(display.width, 1280);
    EXPECT_EQ(display.height, 720);
    EXPECT_EQ(display.x, 100);
    EXPECT_EQ(display.y, 50);

    log.clear();
    // Index 2 is the entry flagged false, 3 is past the end and -1 is negative. Each is refused
    // with one warning, and the display keeps its earlier binding.
    for (int gone : {2, 3, -1}) {
        EXPECT_FALSE(chooseMonitor(display, gone, monitors)) << gone;
        EXPECT_EQ(display.index, 1);
        EXPECT_EQ(display.width, 1280);
    }
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), 3u);
    EXPECT_TRUE(log.messages(OF_LOG_NOTICE).empty());
}

}  // namespace
