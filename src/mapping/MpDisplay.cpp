/*
 * Builds displays: the four-argument form delegates to the five-argument one, passing a freshly
 * generated id.
 */
#include "mapping/MpDisplay.h"

#include "platform/platform.h"

MpDisplay::MpDisplay(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
    : MpDisplay(x_, y_, width_, height_, generateUuid()) {}

MpDisplay::MpDisplay(int32_t x_, int32_t y_, int32_t width_, int32_t height_, std::string id_)
    : id(std::move(id_)), height(height_), width(width_), x(x_), y(y_) {}
