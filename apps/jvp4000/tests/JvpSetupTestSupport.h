#pragma once
// For the set-up runner's tests: a device that records what the tasks send and store, answers
// the busy poll busy a given number of times, and refuses the commands a test names.

#include <map>
#include <string>
#include <vector>

#include "MapSetupDevice.h"

namespace kv::jvp4000::test {

class JvpRecordingDevice final : public kv::appkit::test::MapSetupDevice {
public:
    JvpRecordingDevice() {
        values = {{"Device Mode", 3}};
        arrays = {{"CurrentStatus", {1, 0, 3, 4, 5, 6, 7, 8}},
                  {"HistoryStatus", {9, 10, 11, 12, 13, 14}}};
    }
    int busyPolls = 0;  // 251 answers busy this many times first
    int stopStatus = 1;
    std::map<int, int> refused;     // command -> what Send returns
    std::vector<double> setpoints;  // "Setpoint Value" of each 155

protected:
    int Answer(int command) override {
        if (command == 251) {
            values["Busy Flag"] = busyPolls > 0 ? 1.0 : 0.0;
            --busyPolls;
        }
        if (command == 155) {
            setpoints.push_back(values["Setpoint Value"]);
        }
        if (command == 253) {
            return stopStatus;
        }
        const auto refusal = refused.find(command);
        return refusal == refused.end() ? 1 : refusal->second;
    }
};

}  // namespace kv::jvp4000::test
