// The mapping file (.zbm): XML holding the sources (all but the built-in
// ones), the displays and the shapes with their meshes.
//
// Stateless. load() only appends to the model and the list it is given; the
// caller clears them and adds the test pattern first, so that shapes showing
// it resolve. Problems in the user's data are logged as warnings and skipped
// where possible; nothing of a readable file is dropped.
#pragma once

#include <string>
#include <system_error>

class MpMapping;
class MpSourceList;

class MpMappingFile {
public:
    // True when the file's "mapping" element was found and read, whatever
    // was skipped on the way.
    bool load(std::string path, MpMapping& mapping, MpSourceList& sources) const;
    // Writes the whole mapping; the old file is replaced only once the new
    // one is completely written. On failure `error`, when given, says why
    // (writeWholeFile).
    bool save(std::string path, const MpMapping& mapping, const MpSourceList& sources,
              std::error_code* error = nullptr) const;

    // The text that save() writes, with LF line ends.
    static std::string toText(const MpMapping& mapping, const MpSourceList& sources);
    // What load() does after reading the file.
    static bool fromText(const std::string& text, MpMapping& mapping, MpSourceList& sources);
};
