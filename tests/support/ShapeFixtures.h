// Shapes for tests that draw: a quad showing a source from an input
// rectangle on four output corners, added to a mapping.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "mapping/MpMapping.h"
#include "mapping/MpMesh.h"
#include "mapping/MpShape.h"
#include "mapping/MpSource.h"

// The quad shows `source` from the input rectangle (x, y, width, height) on
// `corners`, flipped by `flip`, its homography solved; its id is "quad-N",
// N the number of shapes before it.
inline MpShape* addQuadShape(MpMapping& mapping, std::shared_ptr<MpSource> source, glm::vec4 input,
                             const std::vector<glm::vec2>& corners, int flip = 0) {
    auto* shape = new MpShape();
    shape->type = "quad";
    shape->id = "quad-" + std::to_string(mapping.shapes.size());
    shape->source = std::move(source);
    shape->flipType = flip;
    auto rect = std::make_shared<MpRect>();
    rect->setRect(input.x, input.y, input.z, input.w);
    auto quad = std::make_shared<MpQuad>();
    quad->setVertices(corners);
    shape->setInput(rect);
    shape->setOutput(quad);
    shape->updateHomography();
    mapping.addShape(shape);
    return shape;
}
