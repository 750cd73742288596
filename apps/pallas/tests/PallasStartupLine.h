#pragma once
// The PALLAS tests that run the program's own start-up against the simulated adapter on a
// pseudo-terminal: the adapter at polling address 0 behind the served line, every request it
// hears recorded, and the program's shared state reset before and after. `Base` is the start-up
// fixture (the line and the start-up under test).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "PallasModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/PallasState.h"

namespace kv::pallas::test {

template <class Base>
class PallasStartupLine : public Base {
protected:
    // Puts the adapter of `options` on the line (it has joined its network long after the
    // test ends) and serves the line.
    void ServeAdapter(kv::hartsim::PallasOptions options) {
        ResetShell();
        ResetPallasState();
        this->m_startup.SetDefinitionFolder(KV_DEVICES_FOLDER);
        options.joinTime = std::chrono::hours{1};
        this->m_line.AddDevice(kv::hartsim::PallasDeviceState(options.variant, 0));
        m_adapter = kv::hartsim::PallasModel::Install(this->m_line, 0, options);
        this->RecordRequests();
        ASSERT_NO_FATAL_FAILURE(this->ServeLine());
    }
    void TearDown() override {
        this->StopLine();
        kv::devframework::RegisterApplication({});
        kv::devframework::SetSettingsPath({});
        ResetShell();
        ResetPallasState();
    }

    std::shared_ptr<kv::hartsim::PallasModel> m_adapter;
};

}  // namespace kv::pallas::test
