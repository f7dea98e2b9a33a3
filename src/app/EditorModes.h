// The editor's two modes, chosen with the top-bar buttons: "Surface" edits
// shapes on the output canvas, "Projector" edits displays. A mode is nothing
// but what it shows, given here.
#pragma once

#include <optional>
#include <string>

enum class EditorMode { Surface, Projector };

struct ModeView {
    bool shapePaneVisible;
    bool projectorPaneVisible;
    int outputLayer;  // what the output canvas picks: 0 shapes and corners, 1 displays
    const char* surfaceIcon;    // data-folder images of the two buttons; "02b"
    const char* projectorIcon;  // marks the button of the mode that is on
};

ModeView modeView(EditorMode mode);
// The mode a button label stands for ("Surface", "Projector"; exact case).
std::optional<EditorMode> modeForLabel(const std::string& label);
// A click on a mode button this soon after a frame with an open menu is the
// click that chose a menu item over the button, and is ignored.
bool clickBelongsToMenu(float lastMenuTime, float now);
