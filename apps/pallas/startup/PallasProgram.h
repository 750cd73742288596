#pragma once
// The program's start-up with its main sheet: what main() runs.

#include "startup/PallasStartup.h"

namespace kv::ui {
class PropertySheet;
}

namespace kv::pallas {

// Runs `sheet` modally as the program's main window (the owner of the program's boxes).
void RunMainSheet(kv::ui::PropertySheet& sheet);

class PallasProgram : public PallasStartup {
protected:
    void RunSheet() override;
};

}  // namespace kv::pallas
