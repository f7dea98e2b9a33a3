// What a key press in the editor (or forwarded from an output window) does.
//
//   Ctrl+N new mapping, Ctrl+O open, Ctrl+S save (Ctrl+Shift+S too),
//   Ctrl+T outputs on the desktop, Ctrl+U outputs full screen;
//   the arrow keys move the picked corner by one canvas unit, with or
//   without modifiers.
//
// Auto-repeats do nothing, so holding Ctrl+N makes one new mapping. While a
// text input of the panels has the keyboard, the arrows belong to it and
// move nothing on the canvas; the Ctrl commands still work (Ctrl+letter types
// no text).
#pragma once

#include <glm/vec2.hpp>

#include "ofCoreEvents.h"

enum class EditorCommand {
    None,
    NewMapping,
    OpenMapping,
    SaveMapping,
    DesktopOutputs,
    FullScreenOutputs,
    MoveSelection,
};

struct KeyAction {
    EditorCommand command = EditorCommand::None;
    glm::vec2 delta{0, 0};  // for MoveSelection
};

KeyAction keyAction(const ofKeyEventArgs& args, bool controlHeld, bool textInputFocused);
