#pragma once
// The program's start-up with its main sheet: what main() runs.

#include "sheet/RunMainSheet.h"
#include "startup/PallasStartup.h"

namespace kv::pallas {

// Runs `sheet` modally as the program's main window (the owner of the program's boxes).
using kv::appkit::RunMainSheet;

class PallasProgram : public PallasStartup {
protected:
    void RunSheet() override;
};

}  // namespace kv::pallas
