// The editor end to end: the real binary under the test X server, driven
// with xdotool as a user would, checked by the pixels of its windows, its
// log and the files it writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "EditorSession.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpSource.h"

namespace fs = std::filesystem;
using e2e::EditorSession;
using e2e::kWaitSeconds;
using e2e::Rgb;
using e2e::Shot;

namespace {

// Where things are in the main window at 1600 x 900 (zoom 0.3, pan
// (-200, -400) on both canvases).
constexpr int kInputX = 210, kOutputX = 805, kCanvasY = 80;
constexpr float kZoom = 0.3f;
int outX(float cx) { return static_cast<int>(std::lround(kOutputX + (cx + 200) * kZoom)); }
int outY(float cy) { return static_cast<int>(std::lround(kCanvasY + (cy + 400) * kZoom)); }

const int kSurfaceButton[2] = {40, 110};
const int kProjectorButton[2] = {110, 110};
const int kAddFirst[2] = {40, 180};  // "+quad", or "+proj" in Projector mode
const int kTestPatternEntry[2] = {1495, 157};
const int kAssignSelected[2] = {1470, 564};
const int kPictureEntry[2] = {1465, 215};  // the yellow bar of a second image, under the pattern's
const int kDeleteSource[2] = {1470, 652};  // the last button of a dropped source's panel
// The menu bar and the items of its menus.
const int kFileMenu[2] = {22, 12};
const int kSaveAsItem[2] = {30, 118};
const int kOutputMenu[2] = {78, 12};
const int kHelpMenu[2] = {133, 12};
const int kAboutItem[2] = {140, 46};
// "Desktop Mode" where its row lies over the input canvas's zoom slider,
// whose knob sits at x 313 for 0.3.
const int kDesktopItemOverSlider[2] = {250, 46};
const int kInputSliderKnob[2] = {313, 53};

// Inside the shape panel (10, 560, 190 x 300) and the source panel
// (1400, 500, 190 x 370), near their bottoms, below their widgets.
const int kShapePanel[2] = {100, 840};
const int kSourcePanel[2] = {1495, 850};
const Rgb kPanelGrey{51, 51, 51};
const Rgb kBlack{0, 0, 0};
const Rgb kYellowBar{191, 191, 0};
const Rgb kGreyBar{191, 191, 191};
const Rgb kOutlineYellow{255, 255, 0};

const char* const kSaveDialog = "^Select Output File$";
const char* const kOpenDialog = "^Select \\*\\.zbm file\\.$";
const char* const kAlert = "^alert$";
const char* const kQuestion = "^Unsaved changes$";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A mapping with one quad showing the test pattern, and optionally a display.
std::string patternQuadMapping(const std::string& display = "") {
    return "<zobrel version=\"1.0.0\"><context><sources></sources></context><mapping><displays>" + display +
           "</displays><shapes><shape id=\"q1\" src=\"internal-pattern\" label=\"QUAD1\"><type>quad</type>"
           "<flipType>0</flipType><input id=\"m1\" type=\"rect\" x=\"40\" y=\"40\" width=\"800\" height=\"480\">"
           "</input><output id=\"m2\" type=\"quad\"><vertex x=\"30\" y=\"30\"></vertex><vertex x=\"830\" y=\"30\">"
           "</vertex><vertex x=\"830\" y=\"510\"></vertex><vertex x=\"30\" y=\"510\"></vertex></output></shape>"
           "</shapes></mapping></zobrel>";
}

struct Loaded {
    MpMapping mapping;
    MpSourceList sources;
    bool ok = false;
};
std::unique_ptr<Loaded> loadMapping(const fs::path& p) {
    auto l = std::make_unique<Loaded>();
    l->sources.addTestPatternSource();
    l->ok = MpMappingFile().load(p.string(), l->mapping, l->sources);
    return l;
}

glm::vec2 outputCorner(const Loaded& l, int i) { return l.mapping.shapes.at(0)->output->getVertices().at(i); }

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
    }
    void TearDown() override {
        if (HasFailure() || std::getenv("ZB_E2E_SHOTS")) {
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::cerr << "---- editor log ----\n" << session.log() << "--------------------\n";
            const Shot shot = session.grab();
            if (!shot.empty()) {
                // In the test's own temporary folder (TMPDIR), which run-isolated
                // removes: run the test binary by hand to keep it.
                const fs::path file = fs::temp_directory_path() / ("zb-e2e-" + name + ".ppm");
                shot.save(file.string());
                std::cerr << "screenshot: " << file.string() << "\n";
            }
        }
    }
    void startEditor(const std::vector<std::string>& env = {}) {
        ASSERT_TRUE(session.start(env)) << session.log();
    }
    // Saves with Ctrl+S into the working folder under the given name.
    void saveAs(const std::string& name) {
        session.key("ctrl+s");
        ASSERT_TRUE(session.answerDialog(kSaveDialog, (session.work() / name).string()));
        ASSERT_TRUE(session.waitLog("save file to " + (session.work() / name).string()));
        ASSERT_TRUE(waitFileChange(session.work() / name, ""));
    }
    // "+quad", then waits until the new quad is drawn.
    void addQuad() {
        session.markLog();
        session.click(kAddFirst[0], kAddFirst[1]);
        ASSERT_TRUE(session.waitLogAfterMark("onquad"));
        ASSERT_TRUE(session.waitShot([](const Shot& s) { return !s.at(outX(30), outY(30)).near(kBlack, 10); }));
    }
    // Ctrl+S on a mapping without a path, taking the proposed default.zbm
    // (in the working folder); gives its path.
    fs::path saveDefault() {
        const fs::path file = session.work() / "default.zbm";
        session.key("ctrl+s");
        EXPECT_TRUE(session.answerDialog(kSaveDialog, "", "Return", ""));
        EXPECT_TRUE(session.waitLog("save file to " + file.string()));
        EXPECT_TRUE(waitTitle("Zobrel: " + file.string()));
        EXPECT_TRUE(fs::exists(file));
        EXPECT_NE(readFile(session.prefsFile()).find(file.string()), std::string::npos);
        return file;
    }
    // Opens a menu of the menu bar and waits until it shows (its pop-up
    // changes the pixel under the item). Each click is given the long
    // deadline: a second click while the menu is still on its way, late on
    // a busy machine, would close it again. Only a click lost altogether
    // is repeated.
    bool openMenu(const int menu[2], const int item[2]) {
        session.focus();
        const Rgb before = session.grab().at(item[0], item[1]);
        for (int attempt = 0; attempt < 2; ++attempt) {
            session.click(menu[0], menu[1]);
            if (session.waitShot([&](const Shot& s) { return !s.at(item[0], item[1]).near(before, 6); }))
                return true;
        }
        ADD_FAILURE() << "the menu did not open";
        return false;
    }
    void chooseMenuItem(const int menu[2], const int item[2]) {
        if (openMenu(menu, item)) session.click(item[0], item[1]);
    }
    bool waitTitle(const std::string& title) {
        for (int i = 0; i < kWaitSeconds * 10; ++i) {
            if (session.windowName(session.mainWindow()) == title) return true;
            ::usleep(100 * 1000);
        }
        return false;
    }
    static bool waitFileChange(const fs::path& p, const std::string& before) {
        for (int i = 0; i < kWaitSeconds * 10; ++i) {
            if (fs::exists(p) && readFile(p) != before) return true;
            ::usleep(100 * 1000);
        }
        return false;
    }

    EditorSession session;
};

TEST_F(Editor, FirstStartShowsAnEmptyMappingInTheLayout) {
    startEditor();
    EXPECT_EQ(session.windowName(session.mainWindow()), "Zobrel: *");
    EXPECT_NE(session.log().find("Cannot load prefs1:" + session.prefsFile().string()), std::string::npos);
    const auto g = session.geometry(session.mainWindow());
    EXPECT_EQ(g.width, 1600);
    EXPECT_EQ(g.height, 900);
    Shot shot;
    // Both canvases black inside their frames; the source pane's first entry
    // is the test pattern (its grey and yellow bars).
    EXPECT_TRUE(session.waitShot(
        [](const Shot& s) {
            return s.at(kInputX + 300, 480).near(kBlack, 2) && s.at(kOutputX + 300, 480).near(kBlack, 2) &&
                   s.at(1410 + 55, 117 + 18).near(kYellowBar, 40);
        },
        &shot));
    // The gap between the canvases shows the background, not black.
    EXPECT_GT(shot.at(800, 480).r, 100);
    // The mode buttons show their icons: something that is not background.
    EXPECT_FALSE(shot.at(kSurfaceButton[0], kSurfaceButton[1]).near(shot.at(5, 450), 10));
    EXPECT_FALSE(shot.at(kProjectorButton[0], kProjectorButton[1]).near(shot.at(5, 450), 10));
    EXPECT_FALSE(fs::exists(session.prefsFile()));
}

TEST_F(Editor, DraggedCornersAreSavedAndSnap) {
    startEditor();
    session.click(kAddFirst[0], kAddFirst[1]);
    ASSERT_TRUE(session.waitLog("onquad"));
    // The new quad's corner (30, 30) on the output canvas, dragged by
    // (+60, +30) window pixels = (200, 100) canvas units.
    ASSERT_TRUE(session.waitShot([](const Shot& s) { return !s.at(outX(30), outY(30)).near(kBlack, 10); }));
    session.drag(outX(30), outY(30), outX(30) + 60, outY(30) + 30);
    saveAs("drag.zbm");
    auto saved = loadMapping(session.work() / "drag.zbm");
    ASSERT_TRUE(saved->ok);
    ASSERT_EQ(saved->mapping.shapes.size(), 1u);
    // Canvas points are single precision: 1 / 0.3 is not exact.
    EXPECT_NEAR(outputCorner(*saved, 0).x, 230, 1e-3);
    EXPECT_NEAR(outputCorner(*saved, 0).y, 130, 1e-3);
    EXPECT_EQ(outputCorner(*saved, 1), glm::vec2(830, 30));

    // Corner 2 dropped 4 pixels off corner 1: it lands on it exactly.
    session.drag(outX(830), outY(510), outX(830) + 3, outY(30) + 4);
    ASSERT_TRUE(session.waitLog("find nearest:"));
    const std::string before = readFile(session.work() / "drag.zbm");
    session.key("ctrl+s");  // the mapping has a path now: no dialog
    ASSERT_TRUE(waitFileChange(session.work() / "drag.zbm", before));
    saved = loadMapping(session.work() / "drag.zbm");
    ASSERT_TRUE(saved->ok);
    EXPECT_EQ(outputCorner(*saved, 2), glm::vec2(830, 30));
}

TEST_F(Editor, AssignedPatternIsWarpedOntoTheQuad) {
    startEditor();
    session.click(kAddFirst[0], kAddFirst[1]);
    ASSERT_TRUE(session.waitLog("onquad"));
    // The new quad is the selected one; pick the pattern, assign it.
    session.click(kTestPatternEntry[0], kTestPatternEntry[1]);
    ASSERT_TRUE(session.waitLog("source selected:internal-pattern"));
    session.click(kAssignSelected[0], kAssignSelected[1]);
    ASSERT_TRUE(session.waitLog("source assigned to selected:internal-pattern"));
    // Source (686, 250) (yellow bar) lands on canvas (676, 240) through the
    // quad's homography, source (550, 250) (grey bar) on (540, 240).
    Shot shot;
    EXPECT_TRUE(session.waitShot(
        [](const Shot& s) {
            return s.at(outX(676), outY(240)).near(kYellowBar, 40) && s.at(outX(540), outY(240)).near(kGreyBar, 40);
        },
        &shot));
}

TEST_F(Editor, SaveOpenNewAndTheirFailures) {
    startEditor();
    addQuad();
    // Ctrl+S on a new mapping proposes default.zbm (in the working folder).
    const fs::path saved = saveDefault();

    // Ctrl+N with the quad's and the pattern's property panels open: both
    // panels go with the model they showed; an empty mapping, no quad.
    session.click(outX(430), outY(270));  // the quad's body
    session.click(kTestPatternEntry[0], kTestPatternEntry[1]);
    EXPECT_TRUE(session.waitShot([](const Shot& s) {
        return s.at(kShapePanel[0], kShapePanel[1]).near(kPanelGrey, 10) &&
               s.at(kSourcePanel[0], kSourcePanel[1]).near(kPanelGrey, 10);
    }));
    session.key("ctrl+n");
    EXPECT_TRUE(waitTitle("Zobrel: *"));
    EXPECT_TRUE(session.waitShot([](const Shot& s) {
        return s.at(outX(30), outY(30)).near(kBlack, 2) && s.at(kShapePanel[0], kShapePanel[1]).r > 90 &&
               s.at(kSourcePanel[0], kSourcePanel[1]).r > 90;
    }));
    EXPECT_TRUE(session.running());

    // A broken file: the alert, an empty mapping without a path.
    const fs::path broken = session.work() / "broken.zbm";
    std::ofstream(broken) << "<zobrel><mapping><shapes>";
    session.markLog();
    session.key("ctrl+o");
    ASSERT_TRUE(session.answerDialog(kOpenDialog, broken.string(), "Return", "ctrl+l"));
    EXPECT_TRUE(session.waitLogAfterMark("alert:Failed to load mapping from " + broken.string()));
    EXPECT_TRUE(session.answerDialog(kAlert, "", "Return", ""));
    EXPECT_TRUE(waitTitle("Zobrel: *"));

    // A restart opens the mapping saved last.
    session.closeRequest(session.mainWindow());
    EXPECT_EQ(session.waitExit(), 0);
    startEditor();
    EXPECT_EQ(session.windowName(session.mainWindow()), "Zobrel: " + saved.string());
    EXPECT_NE(session.log().find("load settings from " + saved.string()), std::string::npos);
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return !s.at(outX(30), outY(30)).near(kBlack, 10); }));
}

TEST_F(Editor, SaveAsIntoAFolderThatTakesNoFilesAsksAgain) {
    // Root writes through permissions: only the immutable flag makes a
    // folder refuse new files to every user.
    const fs::path locked = session.work() / "locked";
    fs::create_directory(locked);
    if (e2e::run({"chattr", "+i", locked.string()}) != 0)
        GTEST_SKIP() << "chattr +i failed on " << locked.string()
                     << " (a file system without the immutable flag, or no CAP_LINUX_IMMUTABLE): "
                        "no folder here refuses new files, so a failing save cannot be made";
    startEditor();
    addQuad();
    const fs::path first = saveDefault();
    const std::string firstBytes = readFile(first);

    // Save As there: the alert, then the dialog again, proposing the failed
    // path; the earlier file and the preferences stand. Another name then
    // saves.
    const std::string prefsBefore = readFile(session.prefsFile());
    session.markLog();
    // No Save As shortcut: through the menu.
    chooseMenuItem(kFileMenu, kSaveAsItem);
    ASSERT_TRUE(session.answerDialog(kSaveDialog, (locked / "x.zbm").string()));
    ASSERT_TRUE(session.waitLogAfterMark("alert:Failed to save mapping to " + (locked / "x.zbm").string()));
    EXPECT_EQ(readFile(first), firstBytes);
    EXPECT_EQ(readFile(session.prefsFile()), prefsBefore);
    EXPECT_FALSE(fs::exists(locked / "x.zbm"));
    ASSERT_TRUE(session.answerDialog(kAlert, "", "Return", ""));
    const fs::path second = session.work() / "second.zbm";
    ASSERT_TRUE(session.answerDialog(kSaveDialog, second.string()));
    EXPECT_TRUE(waitTitle("Zobrel: " + second.string()));
    EXPECT_TRUE(waitFileChange(second, ""));
    EXPECT_NE(readFile(session.prefsFile()).find(second.string()), std::string::npos);
}

// Closing the main window, New and Open ask before work that is not saved is
// lost, and only then.
TEST_F(Editor, UnsavedWorkIsAskedAboutFirst) {
    // Nothing changed: closing asks nothing.
    startEditor();
    session.closeRequest(session.mainWindow());
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_EQ(session.countInLog("unsaved changes"), 0u);

    startEditor();
    addQuad();
    // New, "Discard": the quad goes.
    session.markLog();
    session.key("ctrl+n");
    ASSERT_TRUE(session.answerDialog(kQuestion, "", "alt+d", ""));
    EXPECT_TRUE(session.waitLogAfterMark("unsaved changes: discard"));
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return s.at(outX(30), outY(30)).near(kBlack, 2); }));

    // Open, "Cancel": no open dialog, the quad stays.
    addQuad();
    session.markLog();
    session.key("ctrl+o");
    ASSERT_TRUE(session.answerDialog(kQuestion, "", "Escape", ""));
    EXPECT_TRUE(session.waitLogAfterMark("unsaved changes: cancel"));

    // Closing, "Cancel": the window and the quad stay.
    session.markLog();
    session.closeRequest(session.mainWindow());
    ASSERT_TRUE(session.answerDialog(kQuestion, "", "Escape", ""));
    EXPECT_TRUE(session.waitLogAfterMark("unsaved changes: cancel"));
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(session.windows(kOpenDialog).empty());
    EXPECT_EQ(session.windowName(session.mainWindow()), "Zobrel: *");
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return !s.at(outX(30), outY(30)).near(kBlack, 10); }));

    // Closing, "Save" of a mapping without a path: the save dialog; its
    // cancel cancels the close too, and the next close asks again.
    session.closeRequest(session.mainWindow());
    ASSERT_TRUE(session.answerDialog(kQuestion, "", "Return", ""));
    ASSERT_TRUE(session.answerDialog(kSaveDialog, "", "Escape", ""));
    session.markLog();
    session.closeRequest(session.mainWindow());
    ASSERT_TRUE(session.answerDialog(kQuestion, "", "Return", ""));
    EXPECT_TRUE(session.waitLogAfterMark("unsaved changes: save"));
    EXPECT_TRUE(session.running());
    // Now saved: the file holds the quad and the program ends with 0.
    const fs::path file = session.work() / "closing.zbm";
    ASSERT_TRUE(session.answerDialog(kSaveDialog, file.string()));
    EXPECT_EQ(session.waitExit(), 0);
    auto saved = loadMapping(file);
    ASSERT_TRUE(saved->ok);
    EXPECT_EQ(saved->mapping.shapes.size(), 1u);
    EXPECT_NE(readFile(session.prefsFile()).find(file.string()), std::string::npos);

    // Opened again and edited: "Save" writes to its path, no dialog, and ends.
    startEditor();
    EXPECT_EQ(session.windowName(session.mainWindow()), "Zobrel: " + file.string());
    addQuad();
    session.closeRequest(session.mainWindow());
    ASSERT_TRUE(session.answerDialog(kQuestion, "", "Return", ""));
    EXPECT_EQ(session.waitExit(), 0);
    saved = loadMapping(file);
    ASSERT_TRUE(saved->ok);
    EXPECT_EQ(saved->mapping.shapes.size(), 2u);
}

// Without zenity nobody can be asked: New, Open and closing keep the work in a
// recovery file of the data folder first; where that cannot be written, the
// window stays and says so.
TEST_F(Editor, WithoutZenityTheWorkIsKeptBeforeItGoes) {
    const fs::path noZenity = session.work() / "bin";  // PATH holds no zenity
    fs::create_directories(noZenity);
    const fs::path data = session.work() / "data";
    std::ofstream(data) << "a file where the data folder would be";
    const fs::path recoveryFolder = data / "Zobrel";
    startEditor({"PATH=" + noZenity.string(), "XDG_DATA_HOME=" + data.string()});
    addQuad();

    // Nothing can be written: the window stays, the quad with it.
    session.markLog();
    session.closeRequest(session.mainWindow());
    EXPECT_TRUE(session.waitLogAfterMark("alert:The question about unsaved changes cannot be shown, and the "
                                         "mapping could not be written to " +
                                         recoveryFolder.string() + ", so it stays open."));
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return !s.at(outX(30), outY(30)).near(kBlack, 10); }));

    // Once the folder can be made: New keeps the quad in a file, then empties.
    fs::remove(data);
    session.markLog();
    session.key("ctrl+n");
    EXPECT_TRUE(session.waitLogAfterMark("so the mapping was written to " + recoveryFolder.string() + "/recovery-"));
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return s.at(outX(30), outY(30)).near(kBlack, 2); }));
    // Open with a new quad keeps it in a second file; its dialog cannot show
    // either, so the quad stays open, but kept: closing keeps no third copy
    // of the same work, and ends.
    addQuad();
    session.markLog();
    session.key("ctrl+o");
    EXPECT_TRUE(
        session.waitLogAfterMark("so the mapping was written to " + recoveryFolder.string() + "/recovery-"));
    EXPECT_TRUE(session.waitLogAfterMark("open dialog: zenity is not installed"));
    session.closeRequest(session.mainWindow());
    EXPECT_EQ(session.waitExit(), 0);

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(recoveryFolder)) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 2u);
    for (const fs::path& file : kept) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(file.filename().string().rfind("recovery-", 0), 0u);
        EXPECT_EQ(file.extension(), ".zbm");
        EXPECT_EQ(session.countInLog("so the mapping was written to " + file.string()), 1u);
        auto kept = loadMapping(file);
        ASSERT_TRUE(kept->ok);
        EXPECT_EQ(kept->mapping.shapes.size(), 1u);
    }
}

// Told to stop from outside (the session ends, the terminal is closed) or
// left without its X server, the editor cannot ask about unsaved work, with
// zenity or without: it keeps the work in a recovery file as when the
// question cannot be shown, and ends by itself, a dialog that was open
// closed. Without changes it writes nothing.
TEST_F(Editor, ToldToStopTheWorkIsKeptAndTheEditorEnds) {
    enum class Way { Signal, ServerGone };
    const struct {
        const char* name;
        Way way;
        int signal;
        bool changed;  // a picture dropped
        bool alert;    // Help > About shows when it is told
        int status;    // the exit status
    } cases[] = {
        {"SIGTERM", Way::Signal, SIGTERM, true, false, 0},
        {"SIGHUP", Way::Signal, SIGHUP, true, false, 0},
        {"X server gone", Way::ServerGone, 0, true, false, 1},  // Xlib's status for a lost display
        {"SIGTERM without changes", Way::Signal, SIGTERM, false, false, 0},
        {"SIGTERM while an alert shows", Way::Signal, SIGTERM, true, true, 0},
    };
    const fs::path data = session.work() / "data";
    const fs::path recoveryFolder = data / "Zobrel";
    const fs::path picture = session.work() / "stop picture.png";
    fs::copy_file(ZB_TEST_DATA_DIR "/../../data/test-pattern.png", picture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all(recoveryFolder, ignored);
        std::optional<e2e::XServer> server;  // the editor's own, to take away
        if (c.way == Way::ServerGone) {
            server.emplace();
            ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
        }
        session.markLog();
        ASSERT_TRUE(session.start({"XDG_DATA_HOME=" + data.string()},
                                  server ? server->display() : std::string()))
            << session.log();
        // Drawing: the source pane's first entry is the test pattern.
        ASSERT_TRUE(
            session.waitShot([](const Shot& s) { return s.at(1410 + 55, 117 + 18).near(kYellowBar, 40); }));
        if (c.changed) {
            ASSERT_TRUE(session.dropFiles({picture.string()}, 800, 450));
            ASSERT_TRUE(session.waitShot(
                [](const Shot& s) { return s.at(kPictureEntry[0], kPictureEntry[1]).near(kYellowBar, 40); }));
        }
        if (c.alert) {
            chooseMenuItem(kHelpMenu, kAboutItem);
            ASSERT_NE(session.waitWindow(kAlert), 0u);
        }
        const auto told = std::chrono::steady_clock::now();
        if (c.way == Way::Signal) {
            ASSERT_TRUE(session.signal(c.signal));
        } else {
            server->kill();
        }
        const int status = session.waitExit();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - told);
        EXPECT_EQ(status, c.status);

        std::vector<fs::path> kept;
        if (fs::is_directory(recoveryFolder))
            for (const auto& entry : fs::directory_iterator(recoveryFolder)) kept.push_back(entry.path());
        std::cout << c.name << ": exit status " << status << " after " << took.count() << " ms, "
                  << kept.size() << " recovery file(s)\n";
        EXPECT_EQ(session.countInLog("unsaved changes: save"), 0u);
        if (!c.changed) {
            EXPECT_TRUE(kept.empty());
            continue;
        }
        EXPECT_EQ(kept.size(), 1u);
        if (kept.size() != 1) continue;
        EXPECT_TRUE(
            session.waitLogAfterMark("unsaved changes: the question cannot be shown, so the mapping was "
                                     "written to " +
                                     kept[0].string()));
        EXPECT_NE(readFile(kept[0]).find(picture.string()), std::string::npos) << readFile(kept[0]);
    }
}

TEST_F(Editor, ProjectorModeAndOutputWindows) {
    const fs::path file = session.work() / "pattern.zbm";
    std::ofstream(file) << patternQuadMapping();
    session.writePrefs(file.string());
    startEditor();
    session.click(kProjectorButton[0], kProjectorButton[1]);
    ASSERT_TRUE(session.waitLog("mode:Projector"));
    session.click(kAddFirst[0], kAddFirst[1]);
    ASSERT_TRUE(session.waitLog("display selected:"));
    // PROJ1 covers the monitor (1920 x 1080 at (0, 0)): its yellow outline,
    // the left edge at canvas x 0.
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return s.at(outX(0), outY(700)).near(kOutlineYellow, 60); }));

    // Desktop Mode from the menu, clicked where the menu lies over the zoom
    // slider: the slider does not take that click.
    chooseMenuItem(kOutputMenu, kDesktopItemOverSlider);
    const unsigned long output = session.waitWindow("^PROJ1$");
    ASSERT_NE(output, 0u);
    const auto g = session.geometry(output);
    EXPECT_EQ(g.width, 960);
    EXPECT_EQ(g.height, 540);
    // Half size: canvas (676, 240) at (338, 120).
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return s.at(338, 120).near(kYellowBar, 40); }, nullptr, kWaitSeconds,
                                 output));
    // Windows open at (0, 0) on a server without a window manager: move the
    // output off the slider to look at it.
    // The editor draws the uncovered part again in a frame of its own.
    e2e::run({"xdotool", "windowmove", std::to_string(output), "600", "400"});
    Shot main;
    EXPECT_TRUE(session.waitShot(
        [](const Shot& s) { return s.at(kInputSliderKnob[0], kInputSliderKnob[1]).near(Rgb{255, 255, 128}, 60); },
        &main));
    EXPECT_FALSE(main.at(kDesktopItemOverSlider[0], kInputSliderKnob[1]).near(Rgb{255, 255, 128}, 60));
    session.markLog();
    session.key("ctrl+t");
    ASSERT_TRUE(session.waitLogAfterMark("full screen button clicked"));
    ASSERT_TRUE(session.waitWindowGone(output));
    const unsigned long again = session.waitWindow("^PROJ1$");
    EXPECT_NE(again, 0u);
    EXPECT_EQ(session.windows("^PROJ1$").size(), 1u);

    // The user closes it: the editor logs it and runs on.
    session.closeRequest(again);
    EXPECT_TRUE(session.waitLog("exit video app"));
    EXPECT_TRUE(session.waitLog("onOtherWindowExit"));
    EXPECT_TRUE(session.waitWindowGone(again));
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.windowName(session.mainWindow()), "Zobrel: " + file.string());
}

// A click on a mode button while a menu is open only closes the menu.
TEST_F(Editor, ModeButtonClickedWhileAMenuIsOpen) {
    startEditor();
    // The window drawn (the mode buttons show their icons) before the pixel
    // under the menu is taken.
    Shot drawn;
    ASSERT_TRUE(session.waitShot(
        [](const Shot& s) { return !s.at(kSurfaceButton[0], kSurfaceButton[1]).near(s.at(5, 450), 10); },
        &drawn));
    const Rgb closed = drawn.at(kAboutItem[0], kAboutItem[1]);
    ASSERT_TRUE(openMenu(kHelpMenu, kAboutItem));
    session.markLog();
    session.click(kProjectorButton[0], kProjectorButton[1]);
    EXPECT_TRUE(session.waitLogAfterMark("menu opened"));
    // Once the menu is gone (and the tenth of a second after it in which a
    // click still counts as the menu's), the same button works; it did
    // nothing before.
    ASSERT_TRUE(
        session.waitShot([&](const Shot& s) { return s.at(kAboutItem[0], kAboutItem[1]).near(closed, 6); }));
    ::usleep(200 * 1000);
    session.click(kProjectorButton[0], kProjectorButton[1]);
    EXPECT_TRUE(session.waitLogAfterMark("mode:Projector"));
    EXPECT_EQ(session.countInLog("mode:Projector"), 1u);
}

TEST_F(Editor, DisplayOnAMissingMonitorGetsNoWindow) {
    const fs::path file = session.work() / "second.zbm";
    std::ofstream(file) << patternQuadMapping(
        "<display index=\"1\" x=\"0\" y=\"0\" width=\"1280\" height=\"720\" label=\"PROJ2\" id=\"d2\"></display>");
    session.writePrefs(file.string());
    startEditor();
    session.key("ctrl+u");
    EXPECT_TRUE(session.waitLog("monitor index 1 is out of range"));
    EXPECT_TRUE(session.windows("^PROJ2$").empty());
    EXPECT_TRUE(session.running());
}

TEST_F(Editor, FullScreenOnTheSecondMonitor) {
    const char* dual = std::getenv("ZB_DUAL_DISPLAY");
    if (!dual) GTEST_SKIP() << "no two-monitor X server (ZB_DUAL_DISPLAY unset)";
    const fs::path file = session.work() / "second.zbm";
    std::ofstream(file) << patternQuadMapping(
        "<display index=\"1\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" label=\"PROJ2\" id=\"d2\"></display>");
    session.writePrefs(file.string());
    ASSERT_TRUE(session.start({}, dual)) << session.log();
    session.key("ctrl+u");
    const unsigned long output = session.waitWindow("^PROJ2$");
    ASSERT_NE(output, 0u);
    // The second monitor, 1280 x 720 right of the first (1920 wide).
    const auto g = session.geometry(output);
    EXPECT_EQ(g.x, 1920);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 720);
    // Full scale: canvas (676, 240) at (676, 240).
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return s.at(676, 240).near(kYellowBar, 40); }, nullptr, kWaitSeconds,
                                 output));
}

TEST_F(Editor, DropAboutEscapeArrowsAndClose) {
    startEditor();
    // A dropped picture (a copy of the pattern, elsewhere) becomes a second
    // image source.
    const fs::path picture = session.work() / "a picture.png";
    fs::copy_file(ZB_TEST_DATA_DIR "/../../data/test-pattern.png", picture);
    session.dropFiles({picture.string()}, 800, 450);
    // Under the pattern, the picture's red top-left quadrant.
    EXPECT_TRUE(session.waitShot(
        [](const Shot& s) { return s.at(kPictureEntry[0], kPictureEntry[1]).near(kYellowBar, 40); }));

    // Shown on a quad, then deleted: the quad loses it, and a save names no
    // source that is gone.
    session.click(kAddFirst[0], kAddFirst[1]);
    ASSERT_TRUE(session.waitLog("onquad"));
    session.click(kPictureEntry[0], kPictureEntry[1]);
    ASSERT_TRUE(session.waitLog("source selected:"));
    session.click(kAssignSelected[0], kAssignSelected[1]);
    ASSERT_TRUE(session.waitLog("source assigned to selected:"));
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return s.at(outX(676), outY(240)).near(kYellowBar, 40); }));
    session.click(kDeleteSource[0], kDeleteSource[1]);
    EXPECT_TRUE(session.waitShot([](const Shot& s) {
        return !s.at(kPictureEntry[0], kPictureEntry[1]).near(kYellowBar, 40) &&
               s.at(outX(676), outY(240)).near(kBlack, 2);
    }));
    saveAs("deleted.zbm");
    {
        const std::string text = readFile(session.work() / "deleted.zbm");
        EXPECT_EQ(text.find("a picture.png"), std::string::npos) << text;
        auto back = loadMapping(session.work() / "deleted.zbm");
        ASSERT_TRUE(back->ok);
        ASSERT_EQ(back->mapping.shapes.size(), 1u);
        EXPECT_EQ(back->mapping.shapes[0]->source, nullptr);
    }

    // Help > About: the alert with the product and its version.
    session.markLog();
    chooseMenuItem(kHelpMenu, kAboutItem);
    EXPECT_TRUE(session.waitLogAfterMark("alert:Zobrel 1.0.0"));
    EXPECT_TRUE(session.answerDialog(kAlert, "", "Return", ""));

    // Escape does not quit: the editor still runs once it has taken the
    // click after it. A picked corner moves one unit per arrow key.
    session.key("Escape");
    session.markLog();
    session.click(outX(830), outY(510));
    ASSERT_TRUE(session.waitLogAfterMark("onUiElementSelected:"));
    EXPECT_TRUE(session.running());
    session.key("Right");
    session.key("Right");
    session.key("ctrl+Down");
    const fs::path file = session.work() / "deleted.zbm";
    const std::string previous = readFile(file);
    const auto prefsWritten = fs::last_write_time(session.prefsFile());
    session.key("ctrl+s");  // saved before: no dialog
    ASSERT_TRUE(waitFileChange(file, previous));
    // The save writes the mapping first, then the preferences.
    bool prefsRewritten = false;
    for (int i = 0; i < kWaitSeconds * 10 && !prefsRewritten; ++i) {
        prefsRewritten = fs::last_write_time(session.prefsFile()) != prefsWritten;
        if (!prefsRewritten) ::usleep(100 * 1000);
    }
    ASSERT_TRUE(prefsRewritten);
    auto saved = loadMapping(file);
    ASSERT_TRUE(saved->ok);
    EXPECT_EQ(outputCorner(*saved, 2), glm::vec2(832, 511));
    const std::string prefs = readFile(session.prefsFile());
    fs::remove(file);
    const auto before = fs::last_write_time(session.prefsFile());

    // Closing the main window ends the program with 0 and writes nothing.
    session.closeRequest(session.mainWindow());
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(fs::last_write_time(session.prefsFile()), before);
    EXPECT_EQ(readFile(session.prefsFile()), prefs);
}

// Names from outside (a mapping file's name, a dropped file's name) carry
// bytes that would drive the terminal: the log shows them escaped, and a
// save keeps them, and a label's, as they were.
TEST_F(Editor, NamesWithControlBytesAreLoggedEscapedAndSavedWhole) {
    const std::string name = "esc\x1b[2J\x1b]0;owned\007cr\rx";
    const std::string printed = "esc\\x1B[2J\\x1B]0;owned\\x07cr\\x0Dx";
    const std::string label = "QUAD\x1b[31m\x7f";
    const fs::path file = session.work() / (name + ".zbm");
    {
        std::string text = patternQuadMapping();
        text.replace(text.find("QUAD1"), 5, label);
        std::ofstream(file, std::ios::binary) << text;
    }
    session.writePrefs(file.string());
    startEditor();
    EXPECT_TRUE(session.waitLog("load settings from " + (session.work() / printed).string() + ".zbm\n"));

    const fs::path picture = session.work() / (name + ".png");
    fs::copy_file(ZB_TEST_DATA_DIR "/../../data/test-pattern.png", picture);
    ASSERT_TRUE(session.dropFiles({picture.string()}, 800, 450));
    EXPECT_TRUE(session.waitLog("[notice ] " + (session.work() / printed).string() + ".png\n"));
    ASSERT_TRUE(session.waitShot(
        [](const Shot& s) { return s.at(kPictureEntry[0], kPictureEntry[1]).near(kYellowBar, 40); }));

    const std::string before = readFile(file);
    session.key("ctrl+s");  // it has a path: no dialog
    ASSERT_TRUE(waitFileChange(file, before));
    EXPECT_TRUE(session.waitLog("save file to " + (session.work() / printed).string() + ".zbm\n"));
    const std::string log = session.log();
    for (const char c : {'\x1b', '\x07', '\r', '\x7f'}) EXPECT_EQ(log.find(c), std::string::npos) << int(c);

    auto saved = loadMapping(file);
    ASSERT_TRUE(saved->ok);
    ASSERT_EQ(saved->mapping.shapes.size(), 1u);
    EXPECT_EQ(saved->mapping.shapes[0]->label, label);
    bool pictureKept = false;
    for (const auto& source : saved->sources.filterByType("image"))
        pictureKept = pictureKept || static_cast<const MpSourceImage&>(*source).path == picture.string();
    EXPECT_TRUE(pictureKept) << readFile(file);
}

TEST_F(Editor, TinyWindowThenFullSizeAgain) {
    startEditor();
    const std::string id = std::to_string(session.mainWindow());
    // Below 430 x 100 the canvases have no size; the editor runs on, and at
    // full size the layout is back.
    e2e::run({"xdotool", "windowsize", "--sync", id, "400", "90"});
    ::usleep(800 * 1000);
    EXPECT_TRUE(session.running());
    e2e::run({"xdotool", "windowsize", "--sync", id, "1600", "900"});
    EXPECT_TRUE(session.waitShot([](const Shot& s) {
        return s.width == 1600 && s.at(kOutputX + 300, 480).near(kBlack, 2) && s.at(800, 480).r > 100;
    }));
    EXPECT_TRUE(session.running());
}

TEST_F(Editor, NumbersStayCInAGermanLocale) {
    startEditor({"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"});
    session.click(kAddFirst[0], kAddFirst[1]);
    ASSERT_TRUE(session.waitLog("onquad"));
    saveAs("de.zbm");
    const std::string text = readFile(session.work() / "de.zbm");
    EXPECT_NE(text.find("x=\"30.000000000\""), std::string::npos) << text;
    EXPECT_EQ(text.find("30,000000000"), std::string::npos) << text;
}

// A drag source whose window is gone (or never was) by the time the editor
// answers it makes that answer fail with BadWindow. Each such error is a
// warning in the log, naming the request and the source's window (one that
// follows another of its kind within a few seconds shows in the line that
// counts them, written when those seconds are over); the editor, its unsaved
// work and later drops live on.
TEST_F(Editor, DragSourcesThatVanishDoNotEndTheEditor) {
    struct Way {
        const char* mode;     // zb-bad-drag's
        const char* request;  // the editor's request that fails
    };
    const Way ways[] = {
        {"gone", "X_SendEvent (25)"},        // Enter, Position from a destroyed source: XdndStatus
        {"drop-gone", "X_SendEvent (25)"},   // Enter, Position, Drop, then destroyed
        {"never", "X_SendEvent (25)"},       // a source id no window ever had
        {"list-gone", "X_GetProperty (20)"}, // more than three types: its XdndTypeList read
    };
    startEditor();
    addQuad();  // work that is not saved
    for (const Way& way : ways) {
        SCOPED_TRACE(way.mode);
        session.markLog();
        const std::string source = session.badDrag(way.mode);
        ASSERT_FALSE(source.empty());
        const std::string warning = std::string("[warning] X11: X error ignored: BadWindow (invalid Window "
                                                "parameter) in ") +
                                    way.request + ", resource " + source + ",";
        bool logged = false;
        for (int second = 0; second < kWaitSeconds && !logged && session.running(); ++second)
            logged = session.waitLogAfterMark(warning, 1);
        EXPECT_TRUE(logged) << warning;
        if (!session.running()) {
            // Started again so that every way is tried.
            ADD_FAILURE() << "the editor ended";
            startEditor();
            addQuad();
        }
    }
    EXPECT_EQ(session.windowName(session.mainWindow()), "Zobrel: *");
    EXPECT_TRUE(session.waitShot([](const Shot& s) { return !s.at(outX(30), outY(30)).near(kBlack, 10); }));

    // A real drop still arrives: the picture becomes the second source.
    const fs::path picture = session.work() / "after.png";
    fs::copy_file(ZB_TEST_DATA_DIR "/../../data/test-pattern.png", picture);
    EXPECT_TRUE(session.dropFiles({picture.string()}, 800, 450));
    EXPECT_TRUE(session.waitShot(
        [](const Shot& s) { return s.at(kPictureEntry[0], kPictureEntry[1]).near(kYellowBar, 40); }));
    EXPECT_TRUE(session.running());
}

}  // namespace
