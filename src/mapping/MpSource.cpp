/*
 * Source descriptions: an image or video file path, a Spout sender name, or a Syphon server and
 * app, each written to and read from one "source" element. Sources compare by type and content but
 * not by id, so MpSourceList::findEqual can find an existing entry that matches a new one. The
 * list holds shared pointers, so a shape that points at a source keeps it after it leaves the
 * list. createSourceFromXml dispatches on the type attribute to the readers at the end, and
 * isValid checks a file source by loading it once.
 */
#include "mapping/MpSource.h"

#include <algorithm>

#include "ofImage.h"
#include "ofUtils.h"
#include "ofVideoPlayer.h"
#include "ofxXmlSettings.h"

// Used for the built-in image; because that source is internal, its path is resolved under the
// data folder.
const char* const kTestPatternId = "internal-pattern";
const char* const kTestPatternPath = "test-pattern.png";

namespace {

// The last component of a path. Paths in mapping files may come from
// Windows, so a backslash separates components too.
std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    // "C:\media\clip.mp4" gives "clip.mp4"; a path without separators comes back whole, and one
    // ending in a separator gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends a "source" element with id and type; returns its index.
int addSourceElement(ofxXmlSettings& xml, const MpSource& source) {
    // The returned index lets each toXml add its own attributes to this same element.
    int which = xml.addTag("source");
    xml.setAttribute("source", "id", source.id, which);
    xml.setAttribute("source", "type", source.type, which);
    return which;
}

std::string readText(ofxXmlSettings& xml, const char* attribute, int index) {
    // A missing attribute reads as an empty string.
    return xml.getAttribute("source", attribute, std::string(), index);
}

template <class T>
const T& sameClass(const MpSource& other) {
    // Unchecked cast: each equals compares the type first, and && skips the cast when the types
    // differ.
    return static_cast<const T&>(other);
}

}  // namespace

MpSource::MpSource(std::string id_, std::string type_) : type(std::move(type_)), id(std::move(id_)) {}

bool MpSource::isValid() const {
    if (type == "image") {
        const auto& image = static_cast<const MpSourceImage&>(*this);
        ofImage probe;
        // For images not marked internal, the data path is off during the load, so the path is
        // opened as written rather than under the data folder.
        probe.setUseTexture(false);  // a test of the file: no upload of what is discarded
        if (!image.internal) ofDisableDataPath();
        bool loaded = probe.load(image.path);
        if (!image.internal) ofEnableDataPath();
        return loaded;
    }
    if (type == "video") {
        ofVideoPlayer probe;
        // A video counts as valid when a player can open its path.
        return probe.load(static_cast<const MpSourceVideo&>(*this).path);
    }
    // Spout and Syphon sources, and any other type, count as valid without a check.
    return true;
}

MpSourceImage::MpSourceImage(std::string id_, std::string path_)
    : MpSource(std::move(id_), "image"), path(std::move(path_)) {}

void MpSourceImage::toXml(ofxXmlSettings& xml) const {
    xml.setAttribute("source", "path", path, addSourceElement(xml, *this));
}

bool MpSourceImage::equals(const MpSource& other) const {
    // Ids are not compared, so two entries with the same path but different ids are equal.
    return other.type == type && sameClass<MpSourceImage>(other).path == path;
}

std::string MpSourceImage::getName() const { return fileNameOf(path); }

MpSourceVideo::MpSourceVideo(std::string id_, std::string path_)
    : MpSource(std::move(id_), "video"), path(std::move(path_)) {}

void MpSourceVideo::toXml(ofxXmlSettings& xml) const {
    xml.setAttribute("source", "path", path, addSourceElement(xml, *this));
}

bool MpSourceVideo::equals(const MpSource& other) const {
    return other.type == type && sameClass<MpSourceVideo>(other).path == path;
}

std::string MpSourceVideo::getName() const { return fileNameOf(path); }

MpSourceSpout::MpSourceSpout(std::string id_, std::string name_)
    : MpSource(std::move(id_), "spout"), name(std::move(name_)) {}

void MpSourceSpout::toXml(ofxXmlSettings& xml) const {
    xml.setAttribute("source", "name", name, addSourceElement(xml, *this));
}

bool MpSourceSpout::equals(const MpSource& other) const {
    return other.type == type && sameClass<MpSourceSpout>(other).name == name;
}

MpSourceSyphon::MpSourceSyphon(std::string id_, std::string server_, std::string app_)
    : MpSource(std::move(id_), "syphon"), server(std::move(server_)), app(std::move(app_)) {}

void MpSourceSyphon::toXml(ofxXmlSettings& xml) const {
    int which = addSourceElement(xml, *this);
    xml.setAttribute("source", "server", server, which);
    xml.setAttribute("source", "app", app, which);
}

bool MpSourceSyphon::equals(const MpSource& other) const {
    if (other.type != type) return false;
    const auto& syphon = sameClass<MpSourceSyphon>(other);
    return syphon.server == server && syphon.app == app;
}

// The list takes ownership of the raw pointer.
void MpSourceList::add(MpSource* source) { sources.emplace_back(source); }

void MpSourceList::clear() { sources.clear(); }

// Returns the first equal entry in list order, or null when there is none.
std::shared_ptr<MpSource> MpSourceList::findEqual(const MpSource& source) const {
    for (const auto& entry : sources)
        if (entry->equals(source)) return entry;
    return nullptr;
}

std::shared_ptr<MpSource> MpSourceList::findById(const std::string& id) const {
    for (const auto& entry : sources)
        if (entry->id == id) return entry;
    return nullptr;
}

std::vector<std::shared_ptr<MpSource>> MpSourceList::filterByType(const std::string& type) const {
    std::vector<std::shared_ptr<MpSource>> out;
    std::copy_if(sources.begin(), sources.end(), std::back_inserter(out),
                 [&](const std::shared_ptr<MpSource>& s) { return s->type == type; });
    return out;
}

void MpSourceList::addTestPatternSource() {
    auto* pattern = new MpSourceImage(kTestPatternId, kTestPatternPath);
    pattern->builtIn = true;
    pattern->internal = true;
    // Each call adds another entry with the same id; findById then returns the first of them.
    add(pattern);
}

void MpSourceList::removeById(const std::string& id) {
    // Removes every entry with this id; an unknown id leaves the list unchanged.
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [&](const std::shared_ptr<MpSource>& s) { return s->id == id; }),
                  sources.end());
}

// `index` picks which "source" child of the current element to read; an unknown or missing type
// gives null without a warning, and the caller owns the result.
MpSource* createSourceFromXml(ofxXmlSettings& xml, int index) {
    std::string type = readText(xml, "type", index);
    if (type == "syphon") return readSyphonSource(xml, index);
    if (type == "spout") return readSpoutSource(xml, index);
    if (type == "video") return readVideoSource(xml, index);
    if (type == "image") return readImageSource(xml, index);
    return nullptr;
}

MpSourceImage* readImageSource(ofxXmlSettings& xml, int index) {
    // builtIn and internal are not read from the file, as toXml does not write them.
    return new MpSourceImage(readText(xml, "id", index), readText(xml, "path", index));
}

MpSourceVideo* readVideoSource(ofxXmlSettings& xml, int index) {
    return new MpSourceVideo(readText(xml, "id", index), readText(xml, "path", index));
}

MpSourceSpout* readSpoutSource(ofxXmlSettings& xml, int index) {
    return new MpSourceSpout(readText(xml, "id", index), readText(xml, "name", index));
}

MpSourceSyphon* readSyphonSource(ofxXmlSettings& xml, int index) {
    return new MpSourceSyphon(readText(xml, "id", index), readText(xml, "server", index),
                              readText(xml, "app", index));
}
