#pragma once
// The one box a cancelled tuning leaves, as the runner tests' tables name it: "sWAIT1" (the stop
// given up) by its key, another reason told after "sCL2_15", or none.

#include <cstring>
#include <string>
#include <vector>

#include "kv/rc/ProgramTexts.h"
#include "setup/SetupMeasurements.h"

namespace kv::appkit::test {

inline constexpr char kWait1[] = "sWAIT1";

inline std::vector<std::string> StoppedTuningBoxes(const char* message) {
    if (message == nullptr) {
        return {};
    }
    if (std::strcmp(message, kWait1) == 0) {
        return {std::string(kv::rc::ProgramText(kWait1))};
    }
    return {TuneFailedText(message)};
}

}  // namespace kv::appkit::test
