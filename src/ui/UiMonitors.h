// The monitors a display can be bound to, as the display panel offers them,
// and the choice of one. Reading the monitors is apart from the rules, so
// the rules can be checked against any set of monitors.
#pragma once

#include <string>
#include <vector>

class MpDisplay;

// One connected monitor as GLFW gives it. `readable` is false when its name
// or its current video mode could not be read (it was being unplugged).
struct UiMonitor {
    bool readable = false;
    std::string name;
    int width = 0;
    int height = 0;
};

// The monitors connected now, in GLFW's order (the monitor index is the
// position). Empty before GLFW is initialised.
std::vector<UiMonitor> connectedMonitors();

// One entry of the "Select projector" dropdown: the monitor index it binds
// and its text, "<index>:<name> <width>*<height>".
struct UiMonitorOption {
    int monitor = 0;
    std::string text;
};

std::string monitorOptionText(int index, const UiMonitor& monitor);

// An option per readable monitor, in monitor order; an unreadable one gets
// a warning and no option, so an option's position need not be its monitor
// index.
std::vector<UiMonitorOption> monitorOptions(const std::vector<UiMonitor>& monitors);

// The position of the option that binds `monitor`; -1 when there is none.
int optionOfMonitor(const std::vector<UiMonitorOption>& options, int monitor);

// Binds the display to monitor `index` of `monitors` (the monitors connected
// now): its index and its size become the monitor's and its current mode's;
// its position stays. A monitor that is not connected any more, or whose
// name or mode cannot be read, gives a warning and changes nothing; the
// result says whether the display was changed.
bool chooseMonitor(MpDisplay& display, int index, const std::vector<UiMonitor>& monitors);
