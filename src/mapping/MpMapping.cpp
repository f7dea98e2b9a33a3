/*
 * Keeps the mapping model's lists and id maps in step: additions append and index, lookups read
 * the maps or scan the lists by label, and removals erase from both. Display sizes come from the
 * connected monitors' current video modes through GLFW.
 */
#include "mapping/MpMapping.h"

#include <algorithm>

#include <GLFW/glfw3.h>

#include "ofLog.h"

namespace {

// Removes every element whose id matches and keeps the others in order: remove_if compacts the
// survivors and erase trims the tail.
template <class T>
void eraseById(std::vector<std::shared_ptr<T>>& list, const std::string& id) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const std::shared_ptr<T>& item) { return item->id == id; }),
               list.end());
}

// Gives a default-constructed, empty pointer for an unknown id; find never inserts, unlike
// operator[], so lookups leave the map unchanged.
template <class Map>
typename Map::mapped_type lookup(const Map& map, const std::string& id) {
    auto it = map.find(id);
    return it == map.end() ? typename Map::mapped_type() : it->second;
}

void logNotFound(const std::string& id) { ofLogWarning() << id << " is not found."; }

}  // namespace

void MpMapping::clear() {
    shapes.clear();
    displays.clear();
    shapesById.clear();
    meshesById.clear();
    displaysById.clear();
}

void MpMapping::addDisplay(MpDisplay* display) {
    // Takes ownership, so the pointer must come from new and be owned nowhere else, or it would be
    // deleted twice.
    std::shared_ptr<MpDisplay> shared(display);
    displays.push_back(shared);
    // An existing entry of the same id is overwritten, while the list keeps both objects.
    displaysById[shared->id] = shared;
}

void MpMapping::addShape(MpShape* shape) {
    std::shared_ptr<MpShape> shared(shape);
    shapes.push_back(shared);
    shapesById[shared->id] = shared;
    if (shared->input) meshesById[shared->input->id] = shared->input;
    if (shared->output) meshesById[shared->output->id] = shared->output;
}

std::shared_ptr<MpDisplay> MpMapping::getDisplay(const std::string& id) const { return lookup(displaysById, id); }

std::shared_ptr<MpDisplay> MpMapping::findDisplayByLabel(const std::string& label) const {
    for (const auto& display : displays)
        if (display->label == label) return display;
    return nullptr;
}

std::shared_ptr<MpMesh> MpMapping::getMesh(const std::string& id) const { return lookup(meshesById, id); }

// The raw pointer stays valid only while the shape is still held by the map or the list.
MpShape* MpMapping::getShape(const std::string& id) const { return lookup(shapesById, id).get(); }

MpShape* MpMapping::findShapeByLabel(const std::string& label) const {
    for (const auto& shape : shapes)
        if (shape->label == label) return shape.get();
    return nullptr;
}

void MpMapping::removeDisplay(const std::string& id) {
    // Unlike removeShape, an unknown id is logged and the erase steps still run; they then change
    // nothing.
    if (!displaysById.count(id)) logNotFound(id);
    displaysById.erase(id);
    eraseById(displays, id);
}

void MpMapping::removeShape(const std::string& id) {
    if (!shapesById.count(id)) {
        logNotFound(id);
        return;
    }
    // Every listed shape with this id goes, so the mesh entries of each go
    // too; an entry that another shape's mesh took over under the same id
    // stays, since that mesh lives on.
    std::vector<std::shared_ptr<MpShape>> removed;
    for (const auto& shape : shapes)
        if (shape->id == id) removed.push_back(shape);
    for (const auto& shape : removed) {
        for (const auto* mesh : {&shape->input, &shape->output}) {
            if (!*mesh) continue;
            auto it = meshesById.find((*mesh)->id);
            if (it != meshesById.end() && it->second == *mesh) meshesById.erase(it);
        }
    }
    shapesById.erase(id);
    eraseById(shapes, id);
}

void MpMapping::updateDisplaySizes() {
    for (const auto& display : displays) updateDisplaySize(*display);
}

void MpMapping::updateDisplaySize(MpDisplay& display) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // No monitors, or an index outside GLFW's monitor list, leaves the stored size as it was.
    if (!monitors || display.index < 0 || display.index >= count) return;
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[display.index]);
    if (!mode) return;
    display.width = mode->width;
    display.height = mode->height;
}
