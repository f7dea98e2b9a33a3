/*
 * Turns one key event into an editor command and, for a move, its step: the Ctrl letters are
 * checked first in either case, then the arrow keys give a one-unit step, and every other key
 * yields None with a zero delta.
 */
#include "app/EditorKeys.h"

KeyAction keyAction(const ofKeyEventArgs& args, bool controlHeld, bool textInputFocused) {
    KeyAction action;
    if (args.isRepeat) return action;
    if (controlHeld) {
        switch (args.key) {
        case 'n': case 'N': action.command = EditorCommand::NewMapping; return action;
        case 'o': case 'O': action.command = EditorCommand::OpenMapping; return action;
        case 's': case 'S': action.command = EditorCommand::SaveMapping; return action;
        case 't': case 'T': action.command = EditorCommand::DesktopOutputs; return action;
        case 'u': case 'U': action.command = EditorCommand::FullScreenOutputs; return action;
        default: break;
        }
    }
    // A Ctrl press with a key not listed above falls through to here, which is how Ctrl+arrow
    // still moves the corner.
    if (textInputFocused) return action;
    switch (args.key) {
    case OF_KEY_LEFT: action.delta = {-1, 0}; break;
    case OF_KEY_UP: action.delta = {0, -1}; break;
    case OF_KEY_RIGHT: action.delta = {1, 0}; break;
    case OF_KEY_DOWN: action.delta = {0, 1}; break;
    // Other keys return before the command is set, so the action keeps None and a zero delta.
    default: return action;
    }
    action.command = EditorCommand::MoveSelection;
    return action;
}
