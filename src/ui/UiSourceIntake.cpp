/*
 * Classifies dropped files by extension and turns each acceptable one into a source appended to
 * the source list, and walks the registered Spout senders to find or add those that have no
 * source. Both Spout functions go through forEachSender, which reads the sender count once and
 * then each name, stopping early when the callback returns false. Whether a source is already
 * listed is decided by findEqual on a probe or new source, so a dropped duplicate or a known
 * sender adds nothing.
 */
#include "ui/UiSourceIntake.h"

#include <algorithm>
#include <memory>

#include "mapping/MpSource.h"
#include "mapping/ofxSpout2SenderList.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "platform/platform.h"

namespace {

// Entries are lower case because fileExtensionOf lower-cases the extension before the exact
// comparison.
const char* const kImageExtensions[] = {"bmp", "gif", "jpeg", "jpg", "png", "svg", "tif", "tiff"};
const char* const kVideoExtensions[] = {"3g2", "3gp", "avi", "flv", "h264", "m4v", "mkv", "mov",
                                        "mp4", "mpg", "mpeg", "rm",  "swf", "vob", "wmv"};

template <size_t N>
bool listed(const char* const (&list)[N], const std::string& ext) {
    // Each const char* entry is compared with the std::string by text, not by pointer.
    return std::find(std::begin(list), std::end(list), ext) != std::end(list);
}

// Calls `each` with the name of every sender registered now, oldest first.
template <class F>
void forEachSender(F each) {
    ofxSpout2::SenderList senders;
    char name[ofxSpout2::kSenderNameSize];
    const int count = senders.getSenderCount();
    // An index whose name cannot be read is skipped and the walk goes on.
    for (int i = 0; i < count; ++i)
        if (senders.getSenderName(i, name) && !each(std::string(name))) return;
}

// The path for a message: each byte that is not part of well-formed UTF-8 as
// \xHH, so that the message box can show it and the user can tell which.
std::string shownName(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        // A length of 0 marks a byte that starts no well-formed sequence; it is shown alone, so
        // byte 0xE9 becomes \xE9 (14 gives E, 9 gives 9).
        const std::size_t n = ofUTF8SequenceLength(path, i);
        if (n > 0) {
            out.append(path, i, n);
            i += n;
        } else {
            const auto b = static_cast<unsigned char>(path[i++]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace

std::string fileExtensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    // Without a dot the whole path is the extension, so "README" gives "readme" and is unknown;
    // "a.b/c" gives "b/c".
    std::string ext = dot == std::string::npos ? path : path.substr(dot + 1);
    // Only ASCII letters change; bytes of other characters are left as they are.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

UiMediaKind mediaKindOf(const std::string& path) {
    const std::string ext = fileExtensionOf(path);
    if (listed(kImageExtensions, ext)) return UiMediaKind::image;
    if (listed(kVideoExtensions, ext)) return UiMediaKind::video;
    return UiMediaKind::unknown;
}

void addDroppedFiles(MpSourceList& sources, const std::vector<std::string>& paths,
                     const std::function<void(const std::string&)>& tell,
                     const std::function<bool(const MpSource&)>& load) {
    for (const std::string& path : paths) {
        ofLogNotice() << path;
        // Mapping files hold UTF-8 text; such a name could not be written
        // into one and read back as this file's name.
        if (!ofIsValidUTF8(path)) {
            tell("File name is not valid UTF-8:" + shownName(path));
            continue;
        }
        std::unique_ptr<MpSource> source;
        switch (mediaKindOf(path)) {
        case UiMediaKind::image: source = std::make_unique<MpSourceImage>(generateUuid(), path); break;
        case UiMediaKind::video: source = std::make_unique<MpSourceVideo>(generateUuid(), path); break;
        // This continue moves on to the next path, not out of the switch alone.
        case UiMediaKind::unknown: tell("File type is unknown:" + path); continue;
        }
        if (!(load ? load(*source) : source->isValid())) {
            ofLogNotice() << "source image is invalid";
            tell("Failed to load image:" + path);
            continue;
        }
        // The list takes ownership only when the source is added; otherwise the unique_ptr deletes
        // the duplicate.
        if (!sources.findEqual(*source)) sources.add(source.release());
    }
}

bool hasUnlistedSpoutSender(const MpSourceList& sources) {
    bool found = false;
    forEachSender([&](const std::string& name) {
        // found turns true at the first sender without a source, and returning false then ends the
        // walk.
        found = !sources.findEqual(MpSourceSpout("", name));
        return !found;
    });
    return found;
}

void addNewSpoutSources(MpSourceList& sources) {
    forEachSender([&](const std::string& name) {
        if (!sources.findEqual(MpSourceSpout("", name))) {
            auto* source = new MpSourceSpout(generateUuid(), name);
            ofLogNotice() << "new spout source:" << name << ":" << source->id;
            sources.add(source);
        }
        // Returning true keeps the walk going over every sender.
        return true;
    });
}
