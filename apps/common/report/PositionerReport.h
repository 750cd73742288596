#pragma once
// The report engine's options of the table-driven positioner programs (Orlent JVP2 and Orlent
// JVP II XR): their keywords over the bound variables (BuildDeviceReport), keyword names of
// letters and digits, the program's own reads before the copy, the desktop's opener when no
// program is set, the wait cursor and an automatic report that fails when the word processor
// does not start. Each program gives its section, title, keyword source, reads and tag, and sets
// what else differs on the options returned. UI thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "report/BoundDeviceReport.h"
#include "report/ReportOptions.h"

class QWidget;

namespace kv::appkit {

struct PositionerReportProgram {
    std::string section;  // of the settings file
    std::string productTitle;
    std::size_t settingCapacity = 0;
    BoundReportSource source;  // what the keywords read
    // The reads before the copy; reads that break off throw KvComError (see ReadTellingFailure).
    std::function<void()> readReportData;
    std::function<std::string()> deviceTag;
};

// The options; `parent` owns the save dialog (may be null). The report's reads that break off
// are told and the report goes on with what the variables hold.
ReportOptions PositionerReportOptions(const PositionerReportProgram& program, QWidget* parent);

// Runs `read`; a failed server call under it (KvComError: the reads broke off) is told as a
// failure of `where` instead of being thrown. Other exceptions pass.
void ReadTellingFailure(const std::function<void()>& read, std::string_view where);

}  // namespace kv::appkit
