#include "mapping/MpMappingFile.h"

#include <set>

#include "mapping/MpMapping.h"
#include "mapping/MpSource.h"
#include "ofLog.h"
#include "ofxXmlSettings.h"
#include "platform/platform.h"

namespace {

// Ids key the model's maps, so two objects of one kind sharing an id (or
// having none) would be mixed up by every lookup. Such an object gets a
// fresh id; the user is told which.
class IdRegistry {
public:
    explicit IdRegistry(const char* kind) : kind_(kind) {}

    // An id that objects already in the model hold, so that none from the
    // file takes it over.
    void reserve(const std::string& id) { seen_.insert(id); }

    // `emptyIsAnId`: the first object without id keeps the empty id, as a
    // source does (a shape without `src` looks up the empty id and shows it).
    std::string claim(const std::string& id, bool emptyIsAnId = false) {
        if ((!id.empty() || emptyIsAnId) && seen_.insert(id).second) return id;
        std::string fresh = generateUuid();
        if (id.empty())
            ofLogWarning() << kind_ << " without id: given the id " << fresh;
        else
            ofLogWarning() << kind_ << " id " << id << " is used twice: given the id " << fresh;
        seen_.insert(fresh);
        return fresh;
    }

private:
    const char* kind_;
    std::set<std::string> seen_;
};

// Deleting a source removes every source of its id, and the media pool
// keeps one medium per id: a second source of an id (also of the test
// pattern's, which is listed before the file is read) gets a fresh one.
// Shapes look their source up by the id as written, so they go on showing
// the first source of that id.
void readSources(ofxXmlSettings& xml, MpSourceList& sources) {
    IdRegistry ids("source");
    for (const auto& listed : sources.sources) ids.reserve(listed->id);
    int count = xml.getNumTags("source");
    for (int i = 0; i < count; ++i) {
        if (MpSource* source = createSourceFromXml(xml, i)) {
            source->id = ids.claim(source->id, true);
            sources.add(source);
        } else {
            ofLogWarning() << "cannot create source:index=" << i;
        }
    }
}

void readDisplays(ofxXmlSettings& xml, MpMapping& mapping) {
    IdRegistry ids("display");
    int count = xml.getNumTags("display");
    for (int i = 0; i < count; ++i) {
        auto* display = new MpDisplay(xml.getAttribute("display", "x", 0, i), xml.getAttribute("display", "y", 0, i),
                                      xml.getAttribute("display", "width", 800, i),
                                      xml.getAttribute("display", "height", 480, i),
                                      ids.claim(xml.getAttribute("display", "id", std::string(), i)));
        display->index = xml.getAttribute("display", "index", 0, i);
        display->label = xml.getAttribute("display", "label", std::string(), i);
        mapping.addDisplay(display);
    }
}

std::shared_ptr<MpMesh> readMesh(ofxXmlSettings& xml, const char* tag, IdRegistry& ids) {
    std::shared_ptr<MpMesh> mesh(createMeshFromXml(xml, tag));
    if (mesh) mesh->id = ids.claim(xml.getAttribute(tag, "id", std::string()));
    return mesh;
}

void readShapes(ofxXmlSettings& xml, MpMapping& mapping, const MpSourceList& sources) {
    IdRegistry shapeIds("shape");
    IdRegistry meshIds("mesh");
    int count = xml.getNumTags("shape");
    for (int i = 0; i < count; ++i) {
        std::string src = xml.getAttribute("shape", "src", std::string(), i);
        std::string id = xml.getAttribute("shape", "id", std::string(), i);
        std::string label = xml.getAttribute("shape", "label", std::string(), i);
        xml.pushTag("shape", i);

        auto* shape = new MpShape();
        shape->type = xml.getValue("type", std::string());
        shape->id = shapeIds.claim(id);
        shape->label = label;
        shape->flipType = xml.getValue("flipType", 0);
        shape->source = sources.findById(src);

        if (xml.tagExists("softEdge")) {
            shape->softEdge = true;
            shape->topWidth = xml.getAttribute("softEdge", "topWidth", 0.0);
            shape->topValue = xml.getAttribute("softEdge", "topValue", 0.0);
            shape->bottomWidth = xml.getAttribute("softEdge", "bottomWidth", 0.0);
            shape->bottomValue = xml.getAttribute("softEdge", "bottomValue", 0.0);
            shape->rightWidth = xml.getAttribute("softEdge", "rightWidth", 0.0);
            shape->rightValue = xml.getAttribute("softEdge", "rightValue", 0.0);
            shape->leftWidth = xml.getAttribute("softEdge", "leftWidth", 0.0);
            shape->leftValue = xml.getAttribute("softEdge", "leftValue", 0.0);
        }

        // A mesh that cannot be built leaves the shape without it: the shape
        // is kept, so nothing of the file is lost, but it is not drawn.
        if (auto input = readMesh(xml, "input", meshIds)) shape->setInput(input);
        if (auto output = readMesh(xml, "output", meshIds)) shape->setOutput(output);
        if (!shape->meshesFitType())
            ofLogWarning() << "shape " << shape->id << " (" << shape->label << ") of type \"" << shape->type
                           << "\" has meshes that do not fit its type: it is kept but not drawn";

        shape->updateHomography();
        if (shape->meshesFitType() && isQuadType(*shape) && !shape->hasHomography)
            ofLogWarning() << "shape " << shape->id << " (" << shape->label
                           << ") has corners that collapse onto a point or a line, fold or cross: it is kept "
                              "but not drawn";
        mapping.addShape(shape);
        xml.popTag();
    }
}

// Enters `tag` if present, runs `read` and leaves again. A missing list
// element reads as an empty list.
template <class Read>
void readList(ofxXmlSettings& xml, const char* tag, Read read) {
    if (!xml.tagExists(tag)) {
        ofLogWarning() << "mapping file has no " << tag << ": read as empty";
        return;
    }
    xml.pushTag(tag);
    read();
    xml.popTag();
}

void writeSoftEdge(ofxXmlSettings& xml, const MpShape& shape) {
    int which = xml.addTag("softEdge");
    const std::pair<const char*, double> values[] = {
        {"topWidth", shape.topWidth},     {"topValue", shape.topValue},   {"bottomWidth", shape.bottomWidth},
        {"bottomValue", shape.bottomValue}, {"rightWidth", shape.rightWidth}, {"rightValue", shape.rightValue},
        {"leftWidth", shape.leftWidth},   {"leftValue", shape.leftValue},
    };
    for (const auto& [name, value] : values) xml.setAttribute("softEdge", name, value, which);
}

}  // namespace

bool MpMappingFile::load(std::string path, MpMapping& mapping, MpSourceList& sources) const {
    std::string text;
    if (!readWholeFile(text, path)) {
        ofLogWarning() << "Cannot load " << path;
        return false;
    }
    return fromText(text, mapping, sources);
}

bool MpMappingFile::fromText(const std::string& text, MpMapping& mapping, MpSourceList& sources) {
    ofxXmlSettings xml;
    if (!xml.loadFromBuffer(text)) {
        ofLogWarning() << "Cannot load setting xml";
        return false;
    }
    if (!xml.pushTag("zobrel")) return false;
    if (!xml.pushTag("context")) return false;
    readList(xml, "sources", [&] { readSources(xml, sources); });
    xml.popTag();

    if (!xml.pushTag("mapping")) return false;
    readList(xml, "displays", [&] { readDisplays(xml, mapping); });
    readList(xml, "shapes", [&] { readShapes(xml, mapping, sources); });
    xml.popTag();
    xml.popTag();
    return true;
}

bool MpMappingFile::save(std::string path, const MpMapping& mapping, const MpSourceList& sources,
                         std::error_code* error) const {
    return writeWholeFile(toText(mapping, sources), path, error);
}

std::string MpMappingFile::toText(const MpMapping& mapping, const MpSourceList& sources) {
    ofxXmlSettings xml;
    xml.loadFromBuffer("<zobrel version=\"1.0.0\"></zobrel>");
    xml.pushTag("zobrel");

    xml.addTag("context");
    xml.pushTag("context");
    xml.addTag("sources");
    xml.pushTag("sources");
    for (const auto& source : sources.getSources())
        if (!source->builtIn) source->toXml(xml);
    xml.popTag();
    xml.popTag();

    xml.addTag("mapping");
    xml.pushTag("mapping");
    xml.addTag("displays");
    xml.pushTag("displays");
    for (const auto& display : mapping.displays) {
        int which = xml.addTag("display");
        xml.setAttribute("display", "index", display->index, which);
        xml.setAttribute("display", "x", display->x, which);
        xml.setAttribute("display", "y", display->y, which);
        xml.setAttribute("display", "width", display->width, which);
        xml.setAttribute("display", "height", display->height, which);
        xml.setAttribute("display", "label", display->label, which);
        xml.setAttribute("display", "id", display->id, which);
    }
    xml.popTag();

    xml.addTag("shapes");
    xml.pushTag("shapes");
    for (const auto& shape : mapping.shapes) {
        int which = xml.addTag("shape");
        xml.setAttribute("shape", "id", shape->id, which);
        if (shape->source) xml.setAttribute("shape", "src", shape->source->id, which);
        xml.setAttribute("shape", "label", shape->label, which);
        xml.pushTag("shape", which);
        xml.addValue("type", shape->type);
        xml.addValue("flipType", shape->flipType);
        if (shape->softEdge) writeSoftEdge(xml, *shape);
        if (shape->input) shape->input->toXml(xml, "input");
        if (shape->output) shape->output->toXml(xml, "output");
        xml.popTag();
    }
    xml.popTag();
    xml.popTag();
    xml.popTag();

    std::string text;
    xml.copyXmlToString(text);
    return text;
}
