#include "mapping/MpDisplay.h"

#include "platform/platform.h"

MpDisplay::MpDisplay(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
    : id(generateUuid()), height(height_), width(width_), x(x_), y(y_) {}
