/*
 * Passes the date and time texts on unchanged, turns the uptime into text, and re-reads them by
 * command.
 */
#include "configure/TimeModel.h"

#include "configure/ConfigureValues.h"
#include "status/PageValues.h"

namespace kv::pallas {

TimeEntries TimeModel::Show() {
    return {PageText("current_date"), PageText("current_time1"),
            std::to_string(PageInteger("system_uptime"))};
}

void TimeModel::ReadFromDevice() {
    ReadSilently({{138}, {190}});
}

}  // namespace kv::pallas
