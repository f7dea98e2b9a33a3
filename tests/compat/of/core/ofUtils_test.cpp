/*
 * Checks the string and path helpers: reading and writing numbers and booleans, and resolving and
 * splitting file paths. The number conversions run through inEachLocale under the C locale and
 * under a decimal-comma locale, and each must give the C-locale result both times. The data-path
 * tests share a fixture. It saves the process-wide root in SetUp, then restores it and re-enables
 * resolution in TearDown, so one test's root does not leak into the next.
 */
#include "ofUtils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "ofColor.h"
#include "ofFileUtils.h"
#include "ofMain.h"  // the umbrella header compiles on its own

namespace fs = std::filesystem;

namespace {

// Runs body once in the C locale and once in a locale with a decimal comma,
// set both for C (setlocale) and C++ (std::locale::global), as the program
// does at start-up; restores "C" afterwards.
void inEachLocale(const std::function<void()>& body) {
    // The reset sits in a destructor so that it also runs when a failed ASSERT below returns from
    // this function early, and later tests still start in the C locale.
    struct Restore {
        ~Restore() {
            std::locale::global(std::locale::classic());
            std::setlocale(LC_ALL, "C");
        }
    } restore;
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        // A missing locale fails the test here, so the cases cannot pass by running twice in the C
        // locale.
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << "locale " << name << " is not installed";
        std::locale::global(std::locale(name));
        if (std::strcmp(name, "C") != 0) {
            // Confirms that the second locale really uses a comma, so the run cannot pass without
            // exercising that case.
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
        body();
    }
}

TEST(OfUtils, ReadsNumbersLikeAStreamInTheCLocale) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // Reading stops at the first character that cannot continue the number, so "3.75" gives 3 as
    // an int and "12px" gives 12. Text with no leading number gives 0. Values beyond int's range
    // saturate at INT_MAX or INT_MIN while the double keeps them.
    const Case cases[] = {
        {"42", 42, 42},
        {"-17", -17, -17},
        {"  +8", 8, 8},
        {"3.75", 3, 3.75},
        {"-0.5", 0, -0.5},
        {"1,5", 1, 1},  // a comma is never a decimal point
        {"2.5e3", 2, 2500},
        {".25", 0, 0.25},
        {"12px", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"+-3", 0, 0},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0},
    };
    inEachLocale([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(ofToInt(c.text), c.asInt);
            EXPECT_EQ(ofToDouble(c.text), c.asDouble);
            // ofToFloat must match the double result narrowed to float, so both readers round the
            // same way.
            EXPECT_EQ(ofToFloat(c.text), static_cast<float>(c.asDouble));
        }
        // Out of range saturates; too small for the type is zero.
        EXPECT_EQ(ofToFloat("1e50"), FLT_MAX);
        EXPECT_EQ(ofToFloat("-1e50"), -FLT_MAX);
        EXPECT_EQ(ofToFloat("1e-50"), 0.f);
        EXPECT_EQ(ofToFloat("0.0001e-45"), 0.f);
        EXPECT_EQ(ofToDouble("1e400"), DBL_MAX);
        // 0.001e400 is 1e397, still beyond double's range, so it saturates like 1e400.
        EXPECT_EQ(ofToDouble("0.001e400"), DBL_MAX);
    });
}

TEST(OfUtils, ReadsBooleans) {
    struct Case {
        const char* text;
        bool value;
    };
    // Only the word true, in any case and with surrounding whitespace, or a nonzero integer reads
    // as true; "yes" and the empty string are false.
    const Case cases[] = {{"true", true}, {"TRUE", true}, {" True\n", true}, {"false", false},
                          {"1", true},    {"0", false},   {"2", true},       {"-1", true},
                          {"yes", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(ofToBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(OfUtils, WritesNumbersLikeAStreamInTheCLocale) {
    inEachLocale([] {
        struct Case {
            std::string written;
            const char* expected;
        };
        // Without a precision, floating values print with six significant digits and switch to
        // exponent form for 1234567.0. With a precision they print in fixed form with that many
        // decimals, which for 1e20 writes every integer digit. A precision given with an integer
        // has no effect, and a bool prints as 1.
        const Case cases[] = {
            {ofToString(3.14159265), "3.14159"},  // six significant digits
            {ofToString(0.1f), "0.1"},
            {ofToString(-2.5), "-2.5"},
            {ofToString(1234567.0), "1.23457e+06"},
            {ofToString(2.5f, 2), "2.50"},
            {ofToString(1.0 / 3.0, 4), "0.3333"},
            {ofToString(0.5, 0), "0"},  // ties to even, like printf
            {ofToString(1e20, 1), "100000000000000000000.0"},
            {ofToString(42), "42"},
            {ofToString(-7L), "-7"},
            {ofToString(42, 3), "42"},
            {ofToString(true), "1"},
            {ofToString('x'), "x"},
            {ofToString(std::string("text")), "text"},
            {ofToString(ofColor(1, 2, 3)), "1, 2, 3, 255"},  // through operator<<
        };
        for (const Case& c : cases) EXPECT_EQ(c.written, c.expected);
        // Writing and then reading back 0.375 must give the same value in both locales, so the
        // writer and the reader agree on the decimal point.
        EXPECT_EQ(ofToFloat(ofToString(0.375f, 3)), 0.375f);
    });
}

// The data path is process-wide; each test puts it back.
class OfDataPath : public ::testing::Test {
protected:
    // Keeps the root from before the test so TearDown can put it back.
    void SetUp() override { root_ = ofGetDataPathRoot(); }
    void TearDown() override {
        ofSetDataPathRoot(root_);
        ofEnableDataPath();
    }
    std::string root_;
};

#ifdef __linux__
TEST_F(OfDataPath, DefaultsToDataBesideTheExecutable) {
    // /proc/self/exe links to the running binary. The expected root is its folder plus "data", and
    // appending the empty component adds a trailing separator.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(ofGetDataPathRoot(), (exe.parent_path() / "data" / "").string());
    EXPECT_EQ(ofToDataPath("a.png"), (exe.parent_path() / "data" / "a.png").string());
}
#endif

TEST_F(OfDataPath, ResolvesRelativePathsOnlyWhileEnabled) {
    ofSetDataPathRoot("/srv/show/data");
    EXPECT_EQ(ofGetDataPathRoot(), "/srv/show/data/");
    struct Case {
        const char* path;
        const char* enabled;  // what ofToDataPath gives while enabled; the path itself while disabled
    };
    const Case cases[] = {
        {"image.png", "/srv/show/data/image.png"},
        {"shaders/warp.frag", "/srv/show/data/shaders/warp.frag"},
        {"bilder/\xc3\xa4pfel.png", "/srv/show/data/bilder/\xc3\xa4pfel.png"},  // UTF-8 kept byte for byte
        {"", "/srv/show/data/"},
        {"/home/me/clip.mp4", "/home/me/clip.mp4"},
    };
    // Each path is checked enabled, then disabled, then enabled again, so every case tests the
    // toggle and the next case starts enabled. Absolute paths pass unchanged either way, and the
    // empty path gives the root.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ofToDataPath(c.path), c.enabled);
        EXPECT_EQ(ofToDataPath(c.path, true), c.enabled);
        ofDisableDataPath();
        EXPECT_EQ(ofToDataPath(c.path), c.path);
        EXPECT_EQ(ofToDataPath(c.path, true), c.path);
        ofEnableDataPath();
    }
}

TEST_F(OfDataPath, RelativeRootIsMadeAbsoluteOnRequest) {
    ofSetDataPathRoot("show/data/");
    EXPECT_EQ(ofToDataPath("a.png"), "show/data/a.png");
    // With a relative root the plain call stays relative; passing true prefixes the current
    // working directory.
    EXPECT_EQ(ofToDataPath("a.png", true), (fs::current_path() / "show" / "data" / "a.png").string());
}

TEST(OfFilePath, TakesNamesApart) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* ext;
    };
    // The extension is whatever follows the last dot in the name, so "archive.tar.gz" keeps
    // "archive.tar" as its base. A name whose only dot leads it, like ".hidden", has no extension,
    // and a path ending in a separator has an empty name.
    const Case cases[] = {
        {"a/b/photo.png", "photo.png", "photo", "png"},
        {"photo.png", "photo.png", "photo", "png"},
        {"/abs/dir/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
        {"dir/noext", "noext", "noext", ""},
        {"dir/.hidden", ".hidden", ".hidden", ""},
        {"dir/sub/", "", "", ""},
        {"\xc3\xbc/Bild \xc3\xa4.JPG", "Bild \xc3\xa4.JPG", "Bild \xc3\xa4", "JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ofFilePath::getFileName(c.path), c.fileName);
        EXPECT_EQ(ofFilePath::getFileName(c.path, false), c.fileName);
        EXPECT_EQ(ofFilePath::getBaseName(c.path), c.baseName);
        EXPECT_EQ(ofFilePath::getFileExt(c.path), c.ext);
    }
}

TEST(OfFilePath, JoinsAndFindsFolders) {
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("a/b/photo.png", false), "a/b/");
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("photo.png", false), "");
    // Without false, a bare name is taken inside the data root, so its folder is the root itself.
    EXPECT_EQ(ofFilePath::getEnclosingDirectory("photo.png"), ofGetDataPathRoot());
    EXPECT_EQ(ofFilePath::join("a/b", "c.png"), "a/b/c.png");
    EXPECT_EQ(ofFilePath::join("a/b/", "c.png"), "a/b/c.png");
    // An absolute second part replaces the first rather than being appended to it.
    EXPECT_EQ(ofFilePath::join("a/b", "/abs/c.png"), "/abs/c.png");
    EXPECT_TRUE(ofFilePath::isAbsolute("/abs/c.png"));
    EXPECT_FALSE(ofFilePath::isAbsolute("c.png"));
}

}  // namespace
