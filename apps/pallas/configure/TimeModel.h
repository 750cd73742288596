#pragma once
// The "Time" tab without widgets: the adapter's date, time and uptime as the device variables
// hold them, and their read (138, then 190). Nothing on the tab is edited. UI thread only.

#include <string>

namespace kv::pallas {

struct TimeEntries {
    std::string date;
    std::string time;
    std::string uptime;  // whole seconds
};

class TimeModel {
public:
    static TimeEntries Show();
    static void ReadFromDevice();
};

}  // namespace kv::pallas
