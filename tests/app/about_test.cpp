// Help > About and the notices file it points to, as the build ships them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/AboutText.h"

namespace {

const std::string kNotices = "third-party-notices.txt";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(AboutText, PointsToTheNoticesBesideTheProgram) {
    const std::string about = kAboutText;
    EXPECT_NE(about.find("data/" + kNotices), std::string::npos) << about;
#ifndef ZB_EDITOR_DATA_DIR
    GTEST_SKIP() << "the editor is not part of this build";
#else
    const std::string notices = readFile(ZB_EDITOR_DATA_DIR "/" + kNotices);
    ASSERT_FALSE(notices.empty()) << ZB_EDITOR_DATA_DIR "/" << kNotices << " is missing or empty";
    // Every component the About text lists ("Name: what it does. Licence.")
    // has its notices there, and so do the licence texts given once at its end.
    std::istringstream lines(about);
    int components = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.rfind("Zobrel", 0) == 0) continue;
        const std::string names = line.substr(0, colon);  // "GStreamer and GLib" names two
        for (std::size_t from = 0, to; from < names.size(); from = to + 5) {
            to = std::min(names.find(" and ", from), names.size());
            const std::string name = names.substr(from, to - from);
            ++components;
            EXPECT_NE(notices.find(name), std::string::npos) << name;
        }
    }
    EXPECT_GE(components, 12);
    EXPECT_NE(notices.find("Apache License\n                           Version 2.0, January 2004"), std::string::npos);
    EXPECT_NE(notices.find("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1, February 1999"),
              std::string::npos);
#endif
}
