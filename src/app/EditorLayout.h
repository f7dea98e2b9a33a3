// Where the editor's canvases, panes and sliders go in a main window of a
// given size: two canvases of equal size side by side between the mode
// buttons and shape/display panes (left, 210 pixels) and the source pane
// (right, 200 pixels).
//
//   x:  10 buttons/panes | 210 input canvas (d) | 10 | output canvas (d) | 10 | source pane
//   d = (width - 430) / 2 in integers, canvases (height - 100) high from y 80
//
// A window narrower than 430 or lower than 100 (or iconified, which GLFW
// reports as 0 x 0) gives canvases of size 0, never negative ones.
#pragma once

struct EditorLayout {
    float inputPanelWidth = 0, inputPanelHeight = 0;
    float outputPanelWidth = 0, outputPanelHeight = 0;
    float outputPanelX = 220;  // x of the output canvas and its zoom slider
    float sourceListX = 230;   // x of the source pane and the source panel
};

EditorLayout computeLayout(int width, int height);
