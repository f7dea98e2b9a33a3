/*
 * Splits and joins paths for ofFilePath through std::filesystem, converting UTF-8 strings both
 * ways; the file-name and folder queries can first resolve the name through ofToDataPath.
 */
#include "ofFileUtils.h"

#include <filesystem>

#include "ofUtils.h"

namespace fs = std::filesystem;

namespace {
fs::path fromUtf8(const std::string& path) { return fs::u8path(path); }
std::string toUtf8(const fs::path& path) { return path.u8string(); }
}  // namespace

std::string ofFilePath::getFileName(const std::string& path, bool bRelativeToData) {
    return toUtf8(fromUtf8(bRelativeToData ? ofToDataPath(path) : path).filename());
}

std::string ofFilePath::getBaseName(const std::string& path) { return toUtf8(fromUtf8(path).stem()); }

std::string ofFilePath::getFileExt(const std::string& path) {
    std::string ext = toUtf8(fromUtf8(path).extension());
    // extension() keeps the dot and only the last one: "a.tar.gz" gives "gz", and a name with no
    // extension gives "".
    return ext.empty() ? ext : ext.substr(1);
}

std::string ofFilePath::getEnclosingDirectory(const std::string& path, bool bRelativeToData) {
    fs::path parent = fromUtf8(bRelativeToData ? ofToDataPath(path) : path).parent_path();
    // A bare "a.png" has no parent and gives "" rather than a lone separator; otherwise the folder
    // ends with one.
    return parent.empty() ? std::string() : toUtf8(parent / "");
}

std::string ofFilePath::join(const std::string& path1, const std::string& path2) {
    return toUtf8(fromUtf8(path1) / fromUtf8(path2));
}

bool ofFilePath::isAbsolute(const std::string& path) { return fromUtf8(path).is_absolute(); }
