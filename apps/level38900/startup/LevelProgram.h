#pragma once
// The start-up with its main sheet: what main() runs.

#include <QPointer>

#include "sheet/LevelSheet.h"
#include "startup/LevelStartup.h"

namespace kv::level38900 {

class LevelProgram : public LevelStartup {
protected:
    void RunSheet() override;
    bool ConnectsOnShownWindow() const override { return true; }
    // The device read at the connection decides the controller's pages.
    void DeviceConnected() override;

private:
    QPointer<LevelSheet> m_sheet;
};

}  // namespace kv::level38900
