// The mapping model: displays and shapes in the order of addition, with
// maps from shape, mesh and display ids to the shared objects.
//
// The editor owns exactly one for the whole run; loading or starting a
// mapping empties it with clear() and refills it. Lookups never change the
// maps and give an empty pointer (or null) for an unknown id. Removing an
// unknown id logs "<id> is not found." and changes nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapping/MpDisplay.h"
#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"

class MpMapping {
public:
    void clear();

    // Take ownership of a newly created object, append it and index it by id
    // (an entry with the same id is replaced). addShape also indexes the ids
    // of the shape's meshes.
    void addDisplay(MpDisplay* display);
    void addShape(MpShape* shape);

    std::shared_ptr<MpDisplay> getDisplay(const std::string& id) const;
    std::shared_ptr<MpDisplay> findDisplayByLabel(const std::string& label) const;
    std::shared_ptr<MpMesh> getMesh(const std::string& id) const;
    MpShape* getShape(const std::string& id) const;
    MpShape* findShapeByLabel(const std::string& label) const;

    // Remove every listed object with that id. removeShape also takes the
    // meshes of every removed shape out of the mesh map.
    void removeDisplay(const std::string& id);
    void removeShape(const std::string& id);

    // Sets width and height of every display whose monitor is connected to
    // that monitor's current video mode. Needs GLFW initialised; before
    // that no monitor is connected and nothing changes.
    void updateDisplaySizes();
    // The same for one display, in the model or not yet.
    static void updateDisplaySize(MpDisplay& display);

    std::vector<std::shared_ptr<MpShape>> shapes;
    std::vector<std::shared_ptr<MpDisplay>> displays;
    std::map<std::string, std::shared_ptr<MpShape>> shapesById;
    std::map<std::string, std::shared_ptr<MpMesh>> meshesById;
    std::map<std::string, std::shared_ptr<MpDisplay>> displaysById;
};
