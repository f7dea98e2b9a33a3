#include "app/EditorLayout.h"

#include <algorithm>

EditorLayout computeLayout(int width, int height) {
    // C++ integer division truncates toward zero, as the odd pixel of an
    // odd width is dropped.
    const int d = std::max(0, (width - 430) / 2);
    const int h = std::max(0, height - 100);
    EditorLayout layout;
    layout.inputPanelWidth = layout.outputPanelWidth = static_cast<float>(d);
    layout.inputPanelHeight = layout.outputPanelHeight = static_cast<float>(h);
    layout.outputPanelX = static_cast<float>(d) + 210.0f + 10.0f;
    layout.sourceListX = layout.outputPanelX + static_cast<float>(d) + 10.0f;
    return layout;
}
