/*
 * Reads the connected monitors from GLFW and applies the display panel's rules to them.
 * connectedMonitors() keeps every monitor at its GLFW position, readable or not. monitorOptions()
 * turns the readable ones into dropdown entries, optionOfMonitor() maps a monitor index back to a
 * dropdown position, and chooseMonitor() checks a choice against the same list before changing the
 * display.
 */
#include "ui/UiMonitors.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "mapping/MpDisplay.h"
#include "ofLog.h"

std::vector<UiMonitor> connectedMonitors() {
    std::vector<UiMonitor> result;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // The null check covers a failed query, in which case no monitors are reported.
    for (int i = 0; monitors && i < count; ++i) {
        UiMonitor m;
        const char* name = glfwGetMonitorName(monitors[i]);
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // An unreadable monitor is still added, with its defaults, so later entries keep their
        // GLFW index.
        if (name && mode) m = {true, name, mode->width, mode->height};
        result.push_back(m);
    }
    return result;
}

std::string monitorOptionText(int index, const UiMonitor& monitor) {
    return std::to_string(index) + ":" + monitor.name + " " + std::to_string(monitor.width) + "*" +
           std::to_string(monitor.height);
}

std::vector<UiMonitorOption> monitorOptions(const std::vector<UiMonitor>& monitors) {
    std::vector<UiMonitorOption> options;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (!monitors[i].readable) {
            ofLogWarning() << "monitor " << i << " cannot be read (unplugged?); it is not offered";
            continue;
        }
        // Each option stores its monitor index because skipping shifts positions: if monitor 0 is
        // unreadable, option 0 binds monitor 1 and its text starts with "1:".
        options.push_back({int(i), monitorOptionText(int(i), monitors[i])});
    }
    return options;
}

int optionOfMonitor(const std::vector<UiMonitorOption>& options, int monitor) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].monitor == monitor) return int(i);
    return -1;
}

bool chooseMonitor(MpDisplay& display, int index, const std::vector<UiMonitor>& monitors) {
    // The index is checked against the monitors passed in, since a choice can refer to a monitor
    // that was connected when the dropdown was filled but has since gone.
    if (index < 0 || index >= int(monitors.size())) {
        ofLogWarning() << "monitor " << index << " is not connected any more; the display keeps monitor "
                       << display.index;
        return false;
    }
    const UiMonitor& m = monitors[index];
    if (!m.readable) {
        ofLogWarning() << "monitor " << index << " cannot be read (unplugged?); the display keeps monitor "
                       << display.index;
        return false;
    }
    ofLogNotice() << "ondropdown:" << index << "," << m.width;
    // Only the index and the size change; the display's x and y are left as they were.
    display.index = index;
    display.width = m.width;
    display.height = m.height;
    return true;
}
