#pragma once
// The simulated JVP2 on a line served to the real server over a pseudo-terminal, on the fake
// clock: the server's built-in tables of device type 201 (command table K, block table P) are
// selected with the device's firmware.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BindingReset.h"
#include "Jvp2Model.h"
#include "SimLine.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test::jvp2_server {

class Jvp2ServerFixture : public SimLineTest {
protected:
    // A machine loaded by parallel sanitizer builds can hand a reply over later than the
    // server waits, several times in a row: the test tries more often than the program does, so
    // only a device that keeps failing to answer fails it.
    static constexpr int kConnectAttempts = 5;
    static constexpr int kTries = 6;

    void StartWith(const kv::hartsim::Jvp2Options& options) {
        kv::hartsim::DeviceState state = kv::hartsim::Jvp2DeviceState(options, 0);
        state.coldStart = false;
        const std::size_t index = m_line.AddDevice(state);
        m_model = kv::hartsim::Jvp2Model::Install(m_line, index, options);
        StartLine();
        ASSERT_EQ(m_server->SetRetryCount(kTries), S_OK);
        std::int16_t error = -9;
        std::int16_t status = 0;
        for (int attempt = 0; attempt < kConnectAttempts && error != 0; ++attempt) {
            ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        }
        ASSERT_EQ(error, 0);
        ASSERT_EQ(m_server->SetDeviceType(201, options.firmware[0], options.firmware[1],
                                          options.firmware[2]),
                  S_OK);
    }

    // Runs `fn` on the model while the line holds still.
    template <typename Fn>
    void WithModel(Fn fn) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { fn(*m_model); });
    }

    BindingReset m_reset;
    std::shared_ptr<kv::hartsim::Jvp2Model> m_model;
    std::map<std::string, std::vector<std::uint8_t>> m_bound;
};

}  // namespace kv::hartio::test::jvp2_server
