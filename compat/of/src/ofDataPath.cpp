/*
 * Resolves relative file names against a data folder, by default "data" beside the executable.
 * When the operating system cannot tell where the executable is, the folder is "data" in the
 * working directory. One lazily built state holds the root, always stored with a trailing
 * separator, and an on/off switch. ofToDataPath returns the name unchanged when the switch is off
 * or the name is already absolute. Strings pass to and from std::filesystem as UTF-8.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include "ofUtils.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// The one place that asks the operating system where the program lives.
// Empty if it cannot tell.
fs::path executablePath() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // GetModuleFileNameW returns the full buffer size when it truncates, so only a shorter
        // length proves the name is whole; a 300-character path fails at 260 and fits at 520.
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(buffer.size() * 2);  // truncated: try a larger buffer
    }
#else
    std::error_code error;
    // Without /proc this fails and the empty result makes defaultRoot fall back to the working
    // directory.
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
#endif
}

fs::path fromUtf8(const std::string& path) { return fs::u8path(path); }
std::string toUtf8(const fs::path& path) { return path.u8string(); }

std::string defaultRoot() {
    fs::path exe = executablePath();
    std::error_code error;
    // With the error code, a failing current_path yields an empty path, so the root becomes the
    // relative "data/".
    fs::path folder = exe.empty() ? fs::current_path(error) : exe.parent_path();
    // The empty last element adds the trailing separator: "/opt/app" becomes "/opt/app/data/".
    return toUtf8(folder / "data" / "");
}

struct DataPathState {
    // Computed on the first call to state(), so the executable is looked up once.
    std::string root = defaultRoot();
    bool enabled = true;
};

DataPathState& state() {
    static DataPathState s;
    return s;
}

}  // namespace

std::string ofToDataPath(const std::string& path, bool absolute) {
    const DataPathState& s = state();
    if (!s.enabled) return path;
    fs::path input = fromUtf8(path);
    if (input.is_absolute()) return path;
    fs::path resolved = fromUtf8(s.root) / input;
    // The root can be relative (fallback or caller-set); it is completed from the working
    // directory, and left relative if that fails.
    if (absolute && !resolved.is_absolute()) {
        std::error_code error;
        fs::path full = fs::absolute(resolved, error);
        if (!error) resolved = full;
    }
    return toUtf8(resolved);
}

void ofEnableDataPath() { state().enabled = true; }
void ofDisableDataPath() { state().enabled = false; }

void ofSetDataPathRoot(const std::string& root) {
    // Keep the trailing separator that callers of ofGetDataPathRoot expect.
    state().root = toUtf8(fromUtf8(root) / "");
}

std::string ofGetDataPathRoot() { return state().root; }
