#pragma once
// For the Filters and Tuning tests: the simulated 38900 in a chosen mode with its mode and the
// six filter blocks (148 subs 0, 1, 2, 4, 5, 6) read into the variable map, and the wire cleared.

#include <cstdint>

#include "LevelLineFixture.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::level38900::test {

class FilterLineTest : public LevelLineTest {
protected:
    void StartFilters(std::uint8_t mode, kv::hartsim::Level38900Options options = {}) {
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) {
            m_level->SetModeLocally(mode);
        });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(249, &block, -1);
        for (const int sub : {0, 1, 2, 4, 5, 6}) {
            device->SendHartCmd(148, &block, sub);
        }
        ClearWire();
    }
};

}  // namespace kv::level38900::test
