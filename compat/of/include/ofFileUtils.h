// ofFileUtils: taking file paths apart.
//
// Provides:
//   ofFilePath::getFileName, getBaseName, getFileExt, getEnclosingDirectory, join, isAbsolute
// Leaves out: ofFile, ofDirectory, ofBuffer and ofFilePath's file-system
//   queries (current directory, executable folder, user home); the program
//   reads and writes files through the standard library.
//
// Paths are UTF-8 strings and are split the way std::filesystem does on the
// platform the program runs on ('/' on POSIX; '/' and '\' on Windows). The
// functions are purely lexical: nothing is looked up on disk.
#pragma once

#include <string>

class ofFilePath {
public:
    // The last component with its extension: "a/b/photo.png" -> "photo.png";
    // "" for a path ending in a separator. With bRelativeToData the path goes
    // through ofToDataPath first, as in openFrameworks (the name is the same).
    static std::string getFileName(const std::string& path, bool bRelativeToData = true);
    // The file name without its extension: "a/b/photo.png" -> "photo".
    static std::string getBaseName(const std::string& path);
    // The extension without its dot: "a/b/photo.png" -> "png"; "" if none.
    static std::string getFileExt(const std::string& path);
    // The folder holding the file, with a trailing separator. Without
    // bRelativeToData: "a/b/photo.png" -> "a/b/", "photo.png" -> "". With it,
    // relative paths are first resolved in the data folder.
    static std::string getEnclosingDirectory(const std::string& path, bool bRelativeToData = true);
    // path1 followed by path2; an absolute path2 replaces path1.
    static std::string join(const std::string& path1, const std::string& path2);
    static bool isAbsolute(const std::string& path);
};
