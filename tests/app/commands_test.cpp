// The editor's rules that need no window: the save loop, the title, telling
// unsaved work and what the question about it leads to, the layout, the key
// and mode tables, the output-window settings and assigning a source to
// every shape.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "app/EditorKeys.h"
#include "app/EditorLayout.h"
#include "app/EditorModes.h"
#include "app/MappingCommands.h"
#include "app/MpPrefs.h"
#include "app/OutputWindows.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "platform/platform.h"

namespace {

// The text as read back (LF line ends); "" when there is no such file.
std::string readFileText(const std::filesystem::path& p) {
    std::string text;
    readWholeFile(text, p.string());
    return text;
}

// A scripted user and disk: the dialog answers in turn ("" cancels), the
// mapping writes succeed or fail (the disk full) in turn; every call is
// recorded.
struct Script {
    // Consumed from the front, one per askPath call; once empty, every further call gets "" and so
    // cancels.
    std::vector<std::string> answers;
    // Consumed one per writeMapping call; when the list runs out the write fails, like a false
    // entry.
    std::vector<bool> writes;
    // Not consumed: every preferences write in a run succeeds or fails alike.
    bool prefsWrite = true;
    // Every hook call in order, compared whole with SaveCase::calls.
    std::vector<std::string> calls;

    // The lambdas capture this, and writePrefs also prefs by reference, so the Script and prefs
    // must outlive the hooks; the prefs entry reads currentSettingFilePath at call time, after the
    // loop has set the new path.
    SaveHooks hooks(const MpPrefs& prefs) {
        SaveHooks h;
        h.askPath = [this](const std::string& name) {
            calls.push_back("ask " + name);
            std::string a = answers.empty() ? "" : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        };
        h.writeMapping = [this](const std::string& path, std::error_code& error) {
            calls.push_back("write " + path);
            bool ok = !writes.empty() && writes.front();
            if (!writes.empty()) writes.erase(writes.begin());
            // The error's message, "No space left on device", is what the expected alerts end
            // with.
            if (!ok) error = std::make_error_code(std::errc::no_space_on_device);
            return ok;
        };
        h.writePrefs = [this, &prefs](std::error_code& error) {
            calls.push_back("prefs " + prefs.currentSettingFilePath);
            // permission_denied gives the "Permission denied" line of the expected preferences
            // alert.
            if (!prefsWrite) error = std::make_error_code(std::errc::permission_denied);
            return prefsWrite;
        };
        h.alert = [this](const std::string& text) { calls.push_back("alert " + text); };
        return h;
    }
};

// One run of saveMappingLoop: current is the path before it, result its return value, pathAfter
// the path it leaves in prefs and calls the hook calls it makes.
struct SaveCase {
    const char* name;
    const char* current;
    bool saveAs;
    std::vector<std::string> answers;
    std::vector<bool> writes;
    bool prefsWrite;
    bool result;
    const char* pathAfter;
    std::vector<std::string> calls;
};

class SaveLoop : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveLoop, Runs) {
    const SaveCase& c = GetParam();
    MpPrefs prefs;
    prefs.currentSettingFilePath = c.current;
    // Filled in member order; the empty braces start calls empty.
    Script script{c.answers, c.writes, c.prefsWrite, {}};
    LogCapture log;
    // The hooks read the same prefs object the loop changes.
    EXPECT_EQ(saveMappingLoop(prefs, c.saveAs, script.hooks(prefs)), c.result);
    EXPECT_EQ(prefs.currentSettingFilePath, c.pathAfter);
    EXPECT_EQ(script.calls, c.calls);
}

// Named by each case's name field in the test report. In PrefsFailureIsReportedAndTheSaveStands
// the mapping write succeeds and the preferences write fails: the alert follows, yet the loop
// still returns true and the new path stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveLoop,
    ::testing::Values(
        SaveCase{"NewMappingProposesDefault", "", false, {"/d/a.zbm"}, {true}, true, true, "/d/a.zbm",
                 {"ask default.zbm", "write /d/a.zbm", "prefs /d/a.zbm"}},
        SaveCase{"SavedMappingWritesWithoutDialog", "/d/a.zbm", false, {}, {true}, true, true, "/d/a.zbm",
                 {"write /d/a.zbm", "prefs /d/a.zbm"}},
        SaveCase{"SaveAsProposesCurrentPath", "/d/a.zbm", true, {"/d/b.zbm"}, {true}, true, true, "/d/b.zbm",
                 {"ask /d/a.zbm", "write /d/b.zbm", "prefs /d/b.zbm"}},
        SaveCase{"CancelWritesNothing", "/d/a.zbm", true, {""}, {}, true, false, "/d/a.zbm", {"ask /d/a.zbm"}},
        // Preferences are written only after the mapping, never for a
        // failed write; each failure asks again with the failed path.
        SaveCase{"FailuresAskAgainUntilAWriteSucceeds", "", false, {"/ro/a.zbm", "/ro/b.zbm", "/ok/c.zbm"},
                 {false, false, true}, true, true, "/ok/c.zbm",
                 {"ask default.zbm", "write /ro/a.zbm",
                  "alert Failed to save mapping to /ro/a.zbm\nNo space left on device", "ask /ro/a.zbm",
                  "write /ro/b.zbm", "alert Failed to save mapping to /ro/b.zbm\nNo space left on device",
                  "ask /ro/b.zbm", "write /ok/c.zbm", "prefs /ok/c.zbm"}},
        SaveCase{"FailureThenCancelKeepsPathAndPrefs", "/d/a.zbm", false, {""}, {false}, true, false, "/d/a.zbm",
                 {"write /d/a.zbm", "alert Failed to save mapping to /d/a.zbm\nNo space left on device",
                  "ask /d/a.zbm"}},
        SaveCase{"PrefsFailureIsReportedAndTheSaveStands", "", false, {"/d/a.zbm"}, {true}, false, true,
                 "/d/a.zbm",
                 {"ask default.zbm", "write /d/a.zbm", "prefs /d/a.zbm",
                  "alert Failed to save preference file.\nPermission denied"}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// An empty path, a mapping never saved, shows a star in place of the file.
TEST(WindowTitle, NamesTheFileOrAStar) {
    EXPECT_EQ(windowTitle(""), "Zobrel: *");
    EXPECT_EQ(windowTitle("/home/me/wall.zbm"), "Zobrel: /home/me/wall.zbm");
}

// The model as the editor holds it after loading the fixture.
struct Model {
    // The test-pattern source is in the list before fromText reads the fixture; ok keeps
    // fromText's result, which each test asserts before using the model.
    Model() {
        std::ifstream in(ZB_TEST_DATA_DIR "/everything.zbm", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        sources.addTestPatternSource();
        ok = MpMappingFile::fromText(text, mapping, sources);
    }
    // Fixture shape ids differ only in their last character, so shape('c') finds the id ending in
    // c.
    MpShape* shape(char last) { return mapping.getShape(std::string("5a5a5a5a-0000-4000-8000-00000000000") + last); }
    // at() throws for an index the fixture does not have.
    MpDisplay& display(int n) { return *mapping.displays.at(n); }
    MpMapping mapping;
    MpSourceList sources;
    bool ok = false;
};

// Ids of two sources in the fixture, used by the edits that assign or delete them.
const char* const kSpoutId = "b7e6d5c4-b3a2-4190-8f7e-6d5c4b3a2918";
const char* const kVideoId = "8c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e";

TEST(UnsavedWork, EveryEditCountsAndASaveOrLoadSettlesIt) {
    const struct {
        const char* name;
        std::function<void(Model&)> edit;
    } edits[] = {
        {"shape added",
         [](Model& m) {
             auto* shape = new MpShape();
             shape->type = "quad";
             shape->id = "new";
             auto rect = std::make_shared<MpRect>();
             rect->setRect(0, 0, 10, 10);
             auto quad = std::make_shared<MpQuad>();
             quad->setVertices({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
             shape->setInput(rect);
             shape->setOutput(quad);
             m.mapping.addShape(shape);
         }},
        {"output corner moved",
         [](Model& m) {
             auto v = m.shape('c')->output->getVertices();
             v[2].x += 1;
             dynamic_cast<MpQuad&>(*m.shape('c')->output).setVertices(v);
         }},
        {"input moved", [](Model& m) { dynamic_cast<MpRect&>(*m.shape('c')->input).setRect(41, 40, 800, 480); }},
        {"triangle corner moved",
         [](Model& m) {
             auto v = m.shape('b')->input->getVertices();
             v[0].y -= 0.5f;
             dynamic_cast<MpTriangle&>(*m.shape('b')->input).setVertices(v);
         }},
        {"shape deleted", [](Model& m) { m.mapping.removeShape(m.shape('a')->id); }},
        {"shape renamed", [](Model& m) { m.shape('c')->label = "renamed"; }},
        {"display added", [](Model& m) { m.mapping.addDisplay(new MpDisplay(0, 0, 800, 600, "new-display")); }},
        {"display moved", [](Model& m) { m.display(1).y = 20; }},
        {"display deleted", [](Model& m) { m.mapping.removeDisplay(m.display(0).id); }},
        {"display renamed", [](Model& m) { m.display(0).label = "PROJ9"; }},
        {"display on another monitor", [](Model& m) { m.display(0).index = 1; }},
        {"source added", [](Model& m) { m.sources.add(new MpSourceImage("dropped", "/tmp/dropped.png")); }},
        {"source assigned", [](Model& m) { m.shape('c')->source = m.sources.findById(kVideoId); }},
        {"source deleted", [](Model& m) { m.sources.removeById(kVideoId); }},
        {"listed Spout source deleted", [](Model& m) { m.sources.removeById(kSpoutId); }},
        {"flip", [](Model& m) { m.shape('c')->flipType = 2; }},
        {"soft edge turned on", [](Model& m) { m.shape('c')->softEdge = true; }},
        {"soft edge value", [](Model& m) { m.shape('a')->leftValue = 0.75; }},
        {"Spout source that joined shown on a shape",
         [](Model& m) {
             m.sources.add(new MpSourceSpout("joined", "Other Program"));
             m.shape('c')->source = m.sources.findById("joined");
         }},
    };
    // Each edit starts from a freshly loaded Model, so no edit depends on another.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        Model m;
        ASSERT_TRUE(m.ok);
        SavedMappingText saved;
        // mark records the mapping and sources as they are now; differs compares the current state
        // against that record.
        saved.mark(m.mapping, m.sources);
        EXPECT_FALSE(saved.differs(m.mapping, m.sources));
        e.edit(m);
        EXPECT_TRUE(saved.differs(m.mapping, m.sources));
        saved.mark(m.mapping, m.sources);  // saved, or loaded again
        EXPECT_FALSE(saved.differs(m.mapping, m.sources));
    }
}

TEST(UnsavedWork, WhatIsNoEditDoesNotCount) {
    Model m;
    ASSERT_TRUE(m.ok);
    SavedMappingText saved;
    saved.mark(m.mapping, m.sources);
    // A program started sharing frames: its source joins by itself.
    m.sources.add(new MpSourceSpout("joined", "Other Program"));
    // Unlike the listed edit that also shows a joined source on a shape: a source joining alone is
    // expected not to count.
    EXPECT_FALSE(saved.differs(m.mapping, m.sources));
    // Moved away and back again.
    m.display(0).x = 5;
    // Only the end state counts, not whether anything changed in between.
    m.display(0).x = 0;
    EXPECT_FALSE(saved.differs(m.mapping, m.sources));
    // The selection, the mode and the media are not in the file.
    m.shape('a')->homography = glm::mat4(2.0f);
    // A changed homography is expected not to count either.
    EXPECT_FALSE(saved.differs(m.mapping, m.sources));
}

// Each row gives whether anything changed, the answer the question gives, whether save or keep
// succeeds, the expected result and the calls made. In the first row the answer is Cancel, yet
// with nothing changed the question is never asked and the mapping may go.
TEST(UnsavedWork, TheAnswerDecidesWhetherTheMappingMayGo) {
    const struct {
        const char* name;
        bool changed;
        UnsavedAnswer answer;
        bool saves;  // the save, or the copy kept without asking, succeeds
        bool mayGo;
        std::vector<std::string> calls;
    } cases[] = {
        {"nothing changed: nothing asked", false, UnsavedAnswer::Cancel, true, true, {}},
        {"saved", true, UnsavedAnswer::Save, true, true, {"ask", "save"}},
        {"save cancelled or failed", true, UnsavedAnswer::Save, false, false, {"ask", "save"}},
        {"discarded", true, UnsavedAnswer::Discard, true, true, {"ask"}},
        {"cancelled", true, UnsavedAnswer::Cancel, true, false, {"ask"}},
        // No zenity: a copy is kept without asking, and the mapping goes
        // only once it is written.
        {"not asked, copy kept", true, UnsavedAnswer::NotAsked, true, true, {"ask", "keep"}},
        {"not asked, copy failed", true, UnsavedAnswer::NotAsked, false, false, {"ask", "keep"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        LogCapture log;
        // ask, save and keep are the three callbacks in that order; save and keep both return
        // saves, so one flag covers whichever the answer leads to.
        const bool mayGo = mayDropMapping(
            c.changed,
            [&] {
                calls.push_back("ask");
                return c.answer;
            },
            [&] {
                calls.push_back("save");
                return c.saves;
            },
            [&] {
                calls.push_back("keep");
                return c.saves;
            });
        EXPECT_EQ(mayGo, c.mayGo);
        // calls shows which callbacks ran: a Discard or Cancel answer never reaches save or keep.
        EXPECT_EQ(calls, c.calls);
    }
}

// A copy kept without asking counts as kept: Open, whose dialog cannot show
// either, leaves the same work open, and the close after it keeps no second
// copy. A copy that could not be written counts for nothing; an edit after a
// kept copy is work to keep again.
TEST(UnsavedWork, AKeptCopyCountsAsKeptUntilTheNextEdit) {
    Model m;
    ASSERT_TRUE(m.ok);
    SavedMappingText saved;
    saved.mark(m.mapping, m.sources);
    // A source added after mark, so the model differs from the start and every step has work to
    // keep.
    m.sources.add(new MpSourceImage("dropped", "/tmp/dropped.png"));
    const struct {
        const char* name;
        std::function<void(Model&)> edit;  // before the step, if any
        bool written;                      // the copy, if one is tried
        bool mayGo;
        int copies;  // tried so far
    } steps[] = {
        {"Open, copy failed", nullptr, false, false, 1},
        {"Open again, copy failed again", nullptr, false, false, 2},
        {"Open again, copy kept", nullptr, true, true, 3},
        {"the close after it", nullptr, true, true, 3},
        {"edited, then closed", [](Model& model) { model.shape('c')->label = "renamed"; }, true, true, 4},
        {"closed once more", nullptr, true, true, 4},
    };
    int copies = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.edit) step.edit(m);
        LogCapture log;
        // This overload takes the marked text and the model instead of a changed flag; its save
        // callback fails the test if called, since a NotAsked answer must not lead to a save.
        const bool mayGo = mayDropMapping(
            saved, m.mapping, m.sources, [] { return UnsavedAnswer::NotAsked; },
            [] {
                ADD_FAILURE() << "saved";
                return false;
            },
            [&] {
                // copies counts every attempt across the steps: the step after a kept copy stays
                // at 3, and the edit before step five brings the next attempt, 4.
                ++copies;
                return step.written;
            });
        EXPECT_EQ(mayGo, step.mayGo);
        EXPECT_EQ(copies, step.copies);
    }
}

// Without the question the mapping goes to a new file of the data folder,
// never over an earlier one, another editor's or anything else at the name;
// where that cannot be written, it stays, and the user is told where and why.
TEST(UnsavedWork, WithoutTheQuestionTheMappingIsKeptInARecoveryFile) {
    namespace fs = std::filesystem;
    // An empty path means the folder could not be made; the test stops there.
    const fs::path root = makeTempFolder("zb-recovery");
    ASSERT_FALSE(root.empty());
    Model m;
    ASSERT_TRUE(m.ok);
    std::vector<std::string> alerts;
    RecoveryHooks hooks;
    hooks.folder = root / "share" / "Zobrel";  // neither exists yet
    // A fixed time, so the expected file names can be built from it.
    hooks.now = 1781560000;
    hooks.writeNewMapping = [&](const std::string& path, std::error_code& error) {
        // The model's text is taken at the time of each call, so later copies hold the emptied
        // mapping.
        return writeNewFile(MpMappingFile::toText(m.mapping, m.sources), path, &error);
    };
    hooks.alert = [&](const std::string& text) { alerts.push_back(text); };
    char stamp[32];
    // The stamp is built with localtime from the same value, so the expected names match in any
    // time zone the test runs in.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&hooks.now));
    // named("-2") gives recovery-<stamp>-2.zbm inside the folder.
    const auto named = [&](const std::string& suffix) {
        return hooks.folder / ("recovery-" + std::string(stamp) + suffix + ".zbm");
    };
    const std::string text = MpMappingFile::toText(m.mapping, m.sources);
    {
        LogCapture log;
        EXPECT_TRUE(keepRecoveryCopy(hooks));
        EXPECT_TRUE(log.contains(OF_LOG_WARNING,
                                 "unsaved changes: the question cannot be shown, so the mapping was written to " +
                                     named("").string()));
        // The first copy holds exactly what toText gives for the loaded model.
        EXPECT_EQ(readFileText(named("")), text);
    }
    // The same second again, another mapping: a second file beside the first.
    m.mapping.shapes.clear();
    const std::string emptied = MpMappingFile::toText(m.mapping, m.sources);
    EXPECT_TRUE(keepRecoveryCopy(hooks));
    // The first file is left as it was; the copy takes the -2 suffix.
    EXPECT_EQ(readFileText(named("")), text);
    EXPECT_EQ(readFileText(named("-2")), emptied);

    // Another editor closing in the same second writes its copy under the
    // name this one is about to take, after it was found free: each keeps
    // its own file.
    RecoveryHooks racing = hooks;
    racing.writeNewMapping = [&](const std::string& path, std::error_code& error) {
        // Names "" and -2 are taken, -3 is found free and then filled here just before this
        // editor's write, so the copy is expected at -4 and the other file unchanged.
        if (path == named("-3").string()) writeNewFile("the other editor's mapping\n", path);
        return hooks.writeNewMapping(path, error);
    };
    EXPECT_TRUE(keepRecoveryCopy(racing));
    EXPECT_EQ(readFileText(named("-3")), "the other editor's mapping\n");
    EXPECT_EQ(readFileText(named("-4")), emptied);

    // A link at the next name, to a file or to nowhere outside the folder,
    // is passed over like a taken name and left as it was.
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "elsewhere" / "kept.zbm") << "kept";
    fs::create_symlink(root / "elsewhere" / "kept.zbm", named("-5"));
    // -5 links to an existing file and -6 to a file that does not exist; the copy is expected at
    // -7.
    fs::create_symlink(root / "elsewhere" / "made.zbm", named("-6"));
    EXPECT_TRUE(keepRecoveryCopy(hooks));
    EXPECT_EQ(readFileText(named("-7")), emptied);
    EXPECT_EQ(readFileText(root / "elsewhere" / "kept.zbm"), "kept");
    // made.zbm still missing shows the write did not follow the dangling link.
    EXPECT_FALSE(fs::exists(root / "elsewhere" / "made.zbm"));
    EXPECT_TRUE(fs::is_symlink(named("-5")) && fs::is_symlink(named("-6")));
    // None of the successful copies raised an alert.
    EXPECT_TRUE(alerts.empty());

    // The folder's name taken by a file; a full disk; no data folder at all.
    const fs::path blocked = root / "file";
    // A plain file where a folder is needed, so creating a folder under it fails with "Not a
    // directory".
    std::ofstream(blocked) << "x";
    const struct {
        const char* name;
        fs::path folder;
        bool diskFull;
        std::string where, why;
    } failures[] = {
        {"folder is a file", blocked / "Zobrel", false, (blocked / "Zobrel").string(), "Not a directory"},
        {"disk full", hooks.folder, true, named("").string(), "No space left on device"},
        {"no data folder", fs::path(), false, "the data folder", "No such file or directory"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        alerts.clear();
        // Each failure copies the working hooks and changes only the folder and, for the full
        // disk, the writer.
        RecoveryHooks h = hooks;
        h.folder = f.folder;
        if (f.diskFull)
            h.writeNewMapping = [](const std::string&, std::error_code& error) {
                error = std::make_error_code(std::errc::no_space_on_device);
                return false;
            };
        LogCapture log;
        EXPECT_FALSE(keepRecoveryCopy(h));
        // The same text, naming the place and the error's message, is expected once as an alert
        // and once as a warning.
        const std::string said = "The question about unsaved changes cannot be shown, and the mapping could not be "
                                 "written to " +
                                 f.where + ", so it stays open.\n" + f.why;
        EXPECT_EQ(alerts, std::vector<std::string>{said});
        EXPECT_TRUE(log.contains(OF_LOG_WARNING, said));
    }
    // The failed attempt left nothing behind under the blocking file.
    EXPECT_FALSE(fs::exists(blocked / "Zobrel"));
    fs::remove_all(root);
}

// d is the expected width of both panels and height the height of both.
struct LayoutCase {
    const char* name;
    int w, h;
    float d, height, outputX, sourceX;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, Computes) {
    const LayoutCase& c = GetParam();
    const EditorLayout l = computeLayout(c.w, c.h);
    EXPECT_EQ(l.inputPanelWidth, c.d);
    EXPECT_EQ(l.outputPanelWidth, c.d);
    EXPECT_EQ(l.inputPanelHeight, c.height);
    EXPECT_EQ(l.outputPanelHeight, c.height);
    EXPECT_EQ(l.outputPanelX, c.outputX);
    EXPECT_EQ(l.sourceListX, c.sourceX);
}

// The expectations fit width = (w - 430) / 2 rounded down, height = h - 100, output x = 220 +
// width and source list x = output x + width + 10, with width and height stopping at 0: 1600 x 900
// gives 585, 800, 805 and 1400, 1601 gives the same, and 431 x 101 gives 0, 1, 220 and 230.
INSTANTIATE_TEST_SUITE_P(Cases, Layout,
                         ::testing::Values(LayoutCase{"Default", 1600, 900, 585, 800, 805, 1400},
                                           LayoutCase{"OddWidthDropsAPixel", 1601, 900, 585, 800, 805, 1400},
                                           LayoutCase{"JustWideEnough", 431, 101, 0, 1, 220, 230},
                                           LayoutCase{"TooSmallClampsAtZero", 300, 60, 0, 0, 220, 230},
                                           LayoutCase{"Iconified", 0, 0, 0, 0, 220, 230}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    int key;
    bool control, repeat, textFocus;
    EditorCommand command;
    float dx, dy;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, Dispatch) {
    const KeyCase& c = GetParam();
    // OF_KEY_CONTROL is set in the event's modifiers exactly when the case passes control, so the
    // event and the separate flag agree.
    ofKeyEventArgs args(ofKeyEventArgs::Pressed, c.key, 0, 0, 0, c.control ? OF_KEY_CONTROL : 0);
    args.isRepeat = c.repeat;
    const KeyAction a = keyAction(args, c.control, c.textFocus);
    EXPECT_EQ(a.command, c.command);
    EXPECT_EQ(a.delta.x, c.dx);
    EXPECT_EQ(a.delta.y, c.dy);
}

using C = EditorCommand;
// Both letter cases give the same command; repeats give None for shortcuts and arrows; control
// shortcuts still work with text focus while arrows there give None; control does not change an
// arrow's one-unit step.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(KeyCase{"CtrlN", 'n', true, false, false, C::NewMapping, 0, 0},
                      KeyCase{"CtrlShiftN", 'N', true, false, false, C::NewMapping, 0, 0},
                      KeyCase{"CtrlO", 'o', true, false, false, C::OpenMapping, 0, 0},
                      KeyCase{"CtrlS", 's', true, false, false, C::SaveMapping, 0, 0},
                      KeyCase{"CtrlShiftS", 'S', true, false, false, C::SaveMapping, 0, 0},
                      KeyCase{"CtrlT", 't', true, false, false, C::DesktopOutputs, 0, 0},
                      KeyCase{"CtrlU", 'U', true, false, false, C::FullScreenOutputs, 0, 0},
                      KeyCase{"NWithoutCtrl", 'n', false, false, false, C::None, 0, 0},
                      KeyCase{"RepeatIgnored", 'n', true, true, false, C::None, 0, 0},
                      KeyCase{"CtrlWorksInTextInput", 's', true, false, true, C::SaveMapping, 0, 0},
                      KeyCase{"OtherCtrlKey", 'x', true, false, false, C::None, 0, 0},
                      KeyCase{"Left", OF_KEY_LEFT, false, false, false, C::MoveSelection, -1, 0},
                      KeyCase{"Up", OF_KEY_UP, false, false, false, C::MoveSelection, 0, -1},
                      KeyCase{"CtrlRight", OF_KEY_RIGHT, true, false, false, C::MoveSelection, 1, 0},
                      KeyCase{"Down", OF_KEY_DOWN, false, false, false, C::MoveSelection, 0, 1},
                      KeyCase{"ArrowRepeatIgnored", OF_KEY_DOWN, false, true, false, C::None, 0, 0},
                      KeyCase{"ArrowInTextInput", OF_KEY_LEFT, false, false, true, C::None, 0, 0},
                      KeyCase{"Escape", OF_KEY_ESC, false, false, false, C::None, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The two modes swap which pane shows, the output layer and their icon files; modeForLabel matches
// labels exactly, case included, and gives nothing for an empty label.
TEST(Modes, TableAndLabels) {
    const ModeView s = modeView(EditorMode::Surface);
    EXPECT_TRUE(s.shapePaneVisible);
    EXPECT_FALSE(s.projectorPaneVisible);
    EXPECT_EQ(s.outputLayer, 0);
    EXPECT_STREQ(s.surfaceIcon, "icon_A02b.png");
    EXPECT_STREQ(s.projectorIcon, "icon_B.png");
    const ModeView p = modeView(EditorMode::Projector);
    EXPECT_FALSE(p.shapePaneVisible);
    EXPECT_TRUE(p.projectorPaneVisible);
    EXPECT_EQ(p.outputLayer, 1);
    EXPECT_STREQ(p.surfaceIcon, "icon_A.png");
    EXPECT_STREQ(p.projectorIcon, "icon_B02b.png");

    EXPECT_EQ(modeForLabel("Surface"), EditorMode::Surface);
    EXPECT_EQ(modeForLabel("Projector"), EditorMode::Projector);
    EXPECT_EQ(modeForLabel("SURFACE"), std::nullopt);
    EXPECT_EQ(modeForLabel(""), std::nullopt);
}

TEST(Modes, ClicksRightAfterAnOpenMenuBelongToIt) {
    // A click 0.05 after the menu opened belongs to it, one 0.2 after does not, and an opening
    // time of 0 means no menu at all.
    EXPECT_TRUE(clickBelongsToMenu(10.0f, 10.05f));
    EXPECT_FALSE(clickBelongsToMenu(10.0f, 10.2f));
    EXPECT_FALSE(clickBelongsToMenu(0.0f, 5.0f));  // no menu opened yet
}

TEST(OutputWindowSettings, PerMode) {
    MpDisplay odd(0, 0, 1365, 767, "d1");
    odd.index = 1;
    const ofGLFWWindowSettings desk = outputWindowSettings(odd, false);
    EXPECT_EQ(desk.windowMode, OF_WINDOW);
    EXPECT_TRUE(desk.isSizeSet());
    // Desktop windows get half the display's size rounded down: 1365 x 767 gives 682 x 383, 1920
    // gives 960.
    EXPECT_EQ(desk.getWidth(), 682);
    EXPECT_EQ(desk.getHeight(), 383);
    // On the desktop the window goes to monitor 0 whatever the display's index; full screen uses
    // the index, 1 here.
    EXPECT_EQ(desk.monitor, 0);
    EXPECT_TRUE(desk.decorated);
    EXPECT_FALSE(desk.isPositionSet());

    const ofGLFWWindowSettings full = outputWindowSettings(odd, true);
    EXPECT_EQ(full.windowMode, OF_FULLSCREEN);
    EXPECT_FALSE(full.isSizeSet());
    EXPECT_EQ(full.monitor, 1);
    EXPECT_FALSE(full.decorated);

    for (const auto* s : {&desk, &full}) {
        EXPECT_EQ(s->glVersionMajor, 3);
        EXPECT_EQ(s->glVersionMinor, 2);
        EXPECT_EQ(s->numSamples, 4);
        EXPECT_EQ(s->depthBits, 24);
        EXPECT_EQ(s->stencilBits, 0);
        EXPECT_TRUE(s->visible);
        EXPECT_TRUE(s->resizable);
        EXPECT_EQ(s->title, "");
    }
    EXPECT_EQ(outputWindowSettings(MpDisplay(0, 0, 1920, 1080, "d"), false).getWidth(), 960);
}

TEST(OutputWindowSettings, OpensPerConnectedMonitorAndSkipsFailures) {
    std::vector<std::shared_ptr<MpDisplay>> displays;
    for (int i : {0, 1, 2, -1, 0}) {
        // The id uses the size before the push (id0 to id4), the label the size after it (PROJ1 to
        // PROJ5).
        displays.push_back(std::make_shared<MpDisplay>(0, 0, 800, 600, "id" + std::to_string(displays.size())));
        displays.back()->index = i;
        displays.back()->label = "PROJ" + std::to_string(displays.size());
    }
    std::vector<std::string> asked;
    LogCapture log;
    // With 2 monitors, indices 2 and -1 are out of range: those displays are never asked for, only
    // warned about in display order, and PROJ2's failed window leaves 2 opened of 5.
    const int opened = openOutputWindowsFor(displays, 2, true, [&](MpDisplay& d, const ofGLFWWindowSettings& s) {
        asked.push_back(d.label + "@" + std::to_string(s.monitor));
        return d.label != "PROJ2";  // that one cannot be created
    });
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"PROJ1@0", "PROJ2@1", "PROJ5@0"}));
    EXPECT_EQ(log.messages(OF_LOG_WARNING),
              (std::vector<std::string>{"no output window for display \"PROJ2\": the window could not be created",
                                        "monitor index 2 is out of range", "monitor index -1 is out of range"}));
}

TEST(SourceEdits, AssignToAll) {
    MpMapping mapping;
    for (int i = 0; i < 3; ++i) {
        auto* shape = new MpShape();
        shape->id = "s" + std::to_string(i);
        shape->type = "quad";
        mapping.addShape(shape);
    }
    // A source the pool keeps no medium for: only the model changes here
    // (the media are tested in the video pool's suite).
    auto a = std::make_shared<MpSourceSyphon>("a", "server", "app");
    MpMediaPool pool(&mapping);
    // The return value counts the shapes given the source: 3 here, 0 for an empty mapping.
    EXPECT_EQ(assignSourceToAllShapes(mapping, a, pool), 3);
    for (const auto& s : mapping.shapes) EXPECT_EQ(s->source, a);
    MpMapping empty;
    MpMediaPool emptyPool(&empty);
    EXPECT_EQ(assignSourceToAllShapes(empty, a, emptyPool), 0);
}

}  // namespace
