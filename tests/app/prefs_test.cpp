// The preferences file: its exact bytes, where it lives, and how tolerant
// reading is.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LogCapture.h"
#include "IrregularFiles.h"
#include "app/MpPrefs.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Points XDG_CONFIG_HOME at a fresh temporary folder for each test, so every MpPrefs save and load
// in the test body goes to that folder; TearDown puts the variable back exactly as it was and
// deletes the folder.
class Prefs : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path pattern = makeTempFolder("zb-prefs");
        ASSERT_FALSE(pattern.empty());
        dir_ = pattern;
        // Whether the variable existed is kept apart from its value, so that an unset variable is
        // unset again afterwards rather than left set to an empty string.
        const char* old = getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        // Runs after the environment is restored, and also removes any nested folders a test
        // created under dir_.
        fs::remove_all(dir_);
    }
    // The location the tests expect MpPrefs to use: the Zobrel folder under XDG_CONFIG_HOME.
    std::string file() const { return (dir_ / "Zobrel" / "prefs.xml").string(); }
    void put(const std::string& bytes) {
        fs::create_directories(dir_ / "Zobrel");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the test goes on to load.
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::string bytes() const {
        std::ifstream in(file(), std::ios::binary);
        // A missing file reads as an empty string rather than failing.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::string old_;
    bool hadOld_ = false;
};

// The exact bytes of a save: CRLF line ends, four-space indent, the path with &, < and > escaped,
// and the flag written as 1 or 0.
TEST_F(Prefs, SaveWritesTheFileByteForByte) {
    MpPrefs prefs;
    prefs.currentSettingFilePath = "/home/me/a & <b>.zbm";
    prefs.fullScreenOnStartUp = true;
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(bytes(),
              "<prefs>\r\n"
              "    <currentSettingFilePath>/home/me/a &amp; &lt;b&gt;.zbm</currentSettingFilePath>\r\n"
              "    <fullScreenOnStartUp>1</fullScreenOnStartUp>\r\n"
              "</prefs>\r\n");

    // The defaults are an empty path and the flag off, and a second save replaces the file rather
    // than appending to it.
    prefs = MpPrefs();
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(bytes(),
              "<prefs>\r\n"
              "    <currentSettingFilePath></currentSettingFilePath>\r\n"
              "    <fullScreenOnStartUp>0</fullScreenOnStartUp>\r\n"
              "</prefs>\r\n");
}

// The path comes back at the next start as it was saved, every space and
// line break in it, so the next save cannot write another one.
TEST_F(Prefs, APathComesBackWithItsWhiteSpace) {
    // Cases cover a doubled space, trailing and leading spaces, a newline, a tab with a carriage
    // return, and a blank line between two line breaks.
    for (const char* path : {"/shows/a  b/map.zbm", "/shows/map.zbm ", " map.zbm", "/shows/two\nlines.zbm",
                             "/shows/tab\tand\r.zbm", "/shows/\n  \n.zbm"}) {
        SCOPED_TRACE(path);
        MpPrefs saved;
        saved.currentSettingFilePath = path;
        ASSERT_TRUE(saved.save());
        // A separate object is loaded, so the expected path can only have come from the file.
        MpPrefs loaded;
        ASSERT_TRUE(loaded.load());
        EXPECT_EQ(loaded.currentSettingFilePath, path);
    }
}

TEST_F(Prefs, SaveCreatesTheSettingsFolderWithItsParents) {
    // Neither "not" nor "there" exists yet, so save must create both, then Zobrel inside them.
    setenv("XDG_CONFIG_HOME", (dir_ / "not" / "there").c_str(), 1);
    MpPrefs prefs;
    prefs.currentSettingFilePath = "/x.zbm";
    ASSERT_TRUE(prefs.save());
    EXPECT_TRUE(fs::is_regular_file(dir_ / "not" / "there" / "Zobrel" / "prefs.xml"));
    MpPrefs back;
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.currentSettingFilePath, "/x.zbm");
}

// The preferences file's name taken by a device, a FIFO or a folder: the
// editor starts with its defaults at once, never waits or fills its memory;
// a link to a real preferences file is read.
TEST_F(Prefs, NamesThatAreNotRegularFilesAreRefusedAtOnce) {
    using namespace irregular_files;
    Watchdog watchdog;
    const fs::path real = dir_ / "real-prefs.xml";
    // The target for the link cases; a readable link yields "/real.zbm".
    std::ofstream(real) << "<prefs><currentSettingFilePath>/real.zbm</currentSettingFilePath></prefs>";
    fs::create_directories(dir_ / "Zobrel");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left at the name: remove_all for a folder, and remove for
        // the ".fifo" sibling.
        fs::remove_all(file());
        fs::remove(file() + ".fifo");
        ASSERT_TRUE(make(file(), c.kind, real));
        MpPrefs prefs;
        // A sentinel: a refused load must leave it untouched.
        prefs.currentSettingFilePath = "/start.zbm";
        LogCapture log;
        EXPECT_EQ(prefs.load(), c.readable);
        EXPECT_EQ(prefs.currentSettingFilePath, c.readable ? "/real.zbm" : "/start.zbm");
        const auto warnings = log.messages(OF_LOG_WARNING);
        if (c.readable) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // A refused name gives exactly two warnings: the first says what the name is, and the
            // second is the same "prefs1" line a missing file gives.
            ASSERT_EQ(warnings.size(), 2u);
            EXPECT_EQ(warnings[0].rfind("cannot read " + file() + ": it is ", 0), 0u) << warnings[0];
            EXPECT_EQ(warnings[1], "Cannot load prefs1:" + file());
        }
    }
}

// One row of the load table; every run starts from path "/start.zbm" with the flag on, so the
// expected values show whether load changed them.
struct LoadCase {
    const char* name;
    const char* text;  // nullptr: no file
    bool result;
    const char* path;  // expected record; the start is "/start.zbm", flag on
    bool flag;
    const char* warning;  // prefix of the last warning, or "" for none
};

// Reuses the Prefs fixture, so each parameter gets its own config folder.
class PrefsLoad : public Prefs, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PrefsLoad, Reads) {
    const LoadCase& c = GetParam();
    // A null text writes no file at all, which is the NoFile case.
    if (c.text) put(c.text);
    MpPrefs prefs;
    prefs.currentSettingFilePath = "/start.zbm";
    prefs.fullScreenOnStartUp = true;
    LogCapture log;
    EXPECT_EQ(prefs.load(), c.result);
    EXPECT_EQ(prefs.currentSettingFilePath, c.path);
    EXPECT_EQ(prefs.fullScreenOnStartUp, c.flag);
    const auto warnings = log.messages(OF_LOG_WARNING);
    // An empty warning field means the load must be silent.
    if (std::string(c.warning).empty()) {
        EXPECT_TRUE(warnings.empty());
    } else {
        // The XML layer may warn first; ours comes last and names the file.
        ASSERT_FALSE(warnings.empty());
        // The expected last warning is the case prefix followed by the full file path, for example
        // "Cannot load prefs1:" plus file().
        EXPECT_EQ(warnings.back(), c.warning + file());
    }
}

// Failures ("prefs1" for no file, "prefs2" for unparsable or empty text) return false and keep the
// start values. Any parsed XML returns true and resets missing values to the defaults, even with
// no prefs element. The flag is on for any non-zero integer and off for text. Element order does
// not matter, and unknown elements are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsLoad,
    ::testing::Values(
        LoadCase{"NoFile", nullptr, false, "/start.zbm", true, "Cannot load prefs1:"},
        LoadCase{"NotXml", "<prefs><currentSettingFilePath>", false, "/start.zbm", true, "Cannot load prefs2:"},
        LoadCase{"EmptyFile", "", false, "/start.zbm", true, "Cannot load prefs2:"},
        LoadCase{"NoPrefsElement", "<other/>", true, "", false, ""},
        LoadCase{"AnyOrderOthersIgnored",
                 "<prefs><fullScreenOnStartUp>1</fullScreenOnStartUp><x>y</x>"
                 "<currentSettingFilePath>/m/\xE5\xA3\x81.zbm</currentSettingFilePath></prefs>",
                 true, "/m/\xE5\xA3\x81.zbm", true, ""},
        LoadCase{"MissingElementsDefault", "<prefs></prefs>", true, "", false, ""},
        LoadCase{"AnyNonZeroIsOn", "<prefs><fullScreenOnStartUp>-7</fullScreenOnStartUp></prefs>", true, "", true, ""},
        LoadCase{"ZeroIsOff", "<prefs><fullScreenOnStartUp>0</fullScreenOnStartUp></prefs>", true, "", false, ""},
        LoadCase{"TextIsOff", "<prefs><fullScreenOnStartUp>yes</fullScreenOnStartUp></prefs>", true, "", false, ""},
        LoadCase{"CrLfFile",
                 "<prefs>\r\n    <currentSettingFilePath>/a.zbm</currentSettingFilePath>\r\n</prefs>\r\n", true,
                 "/a.zbm", false, ""}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

}  // namespace
