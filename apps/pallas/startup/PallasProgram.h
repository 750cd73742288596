#pragma once
// The program's start-up with its main sheet: what main() runs.

#include <QPointer>

#include "sheet/MainSheet.h"
#include "sheet/RunMainSheet.h"
#include "startup/PallasStartup.h"

namespace kv::pallas {

// Runs `sheet` modally as the program's main window (the owner of the program's boxes).
using kv::appkit::RunMainSheet;

class PallasProgram : public PallasStartup {
protected:
    void RunSheet() override;
    bool ConnectsOnShownWindow() const override { return true; }
    // The connected device names the sheet: Pallas or Lancet.
    void DeviceConnected() override;

private:
    QPointer<kv::appkit::MainSheet> m_sheet;
};

}  // namespace kv::pallas
