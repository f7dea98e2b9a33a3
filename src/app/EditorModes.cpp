/*
 * Maps each mode to its panes, canvas layer and icons, a label to its mode, and a click time to
 * whether a menu took it.
 */
#include "app/EditorModes.h"

ModeView modeView(EditorMode mode) {
    if (mode == EditorMode::Projector) return {false, true, 1, "icon_A.png", "icon_B02b.png"};
    return {true, false, 0, "icon_A02b.png", "icon_B.png"};
}

std::optional<EditorMode> modeForLabel(const std::string& label) {
    if (label == "Surface") return EditorMode::Surface;
    if (label == "Projector") return EditorMode::Projector;
    return std::nullopt;
}

bool clickBelongsToMenu(float lastMenuTime, float now) {
    // For example, a menu frame at 5.0 swallows a click at 5.05 but not one at 5.2.
    return static_cast<double>(lastMenuTime) + 0.1 > static_cast<double>(now);
}
