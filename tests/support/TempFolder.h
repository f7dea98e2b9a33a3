// A new, empty folder for one test's files, under the test's TMPDIR
// (tests/run-isolated gives each test a TMPDIR of its own and removes it
// afterwards), never under /tmp itself.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// Made like mkdtemp: "<TMPDIR>/<prefix>-XXXXXX", mode 0700. Empty when it
// could not be made; callers ASSERT on that.
inline std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}
