// One projector: a rectangle of the common output canvas shown on the
// monitor with the given index (GLFW's order). A plain record.
#pragma once

#include <cstdint>
#include <string>

class MpDisplay {
public:
    // A new display gets a fresh id, an empty label and monitor index 0.
    MpDisplay(int32_t x, int32_t y, int32_t width, int32_t height);
    // Takes the given id instead of a new one (displays read from a file).
    MpDisplay(int32_t x, int32_t y, int32_t width, int32_t height, std::string id);

    std::string id;
    std::string label;
    int32_t height;
    int32_t width;
    int32_t x;
    int32_t y;
    int32_t index = 0;
};
