#pragma once
// A simulated table-driven positioner (JVP, JVP2) on a line served to the real server over a
// pseudo-terminal, on the fake clock: the model installed on the line's one device, the server
// connected and its built-in tables selected as the program selects them at its start.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BindingReset.h"
#include "SimLine.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test::positioner_server {

template <typename Model>
class PositionerServerFixture : public SimLineTest {
protected:
    // A machine loaded by parallel sanitizer builds can hand a reply over later than the
    // server waits, several times in a row: the test tries more often than the program does, so
    // only a device that keeps failing to answer fails it.
    static constexpr int kConnectAttempts = 5;
    static constexpr int kTries = 6;

    // Adds the device of `state`, installs the model with `options`, connects and selects the
    // tables of `deviceType` at `firmware` (hardware, transmitter, software revision).
    template <typename Options>
    void StartPositioner(kv::hartsim::DeviceState state, const Options& options,
                         std::uint8_t deviceType, const std::array<std::uint8_t, 3>& firmware) {
        state.coldStart = false;
        const std::size_t index = m_line.AddDevice(state);
        m_model = Model::Install(m_line, index, options);
        StartLine();
        ASSERT_EQ(m_server->SetRetryCount(kTries), S_OK);
        std::int16_t error = -9;
        std::int16_t status = 0;
        for (int attempt = 0; attempt < kConnectAttempts && error != 0; ++attempt) {
            ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        }
        ASSERT_EQ(error, 0);
        ASSERT_EQ(m_server->SetDeviceType(deviceType, firmware[0], firmware[1], firmware[2]), S_OK);
    }

    // Runs `fn` on the model while the line holds still.
    template <typename Fn>
    void WithModel(Fn fn) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { fn(*m_model); });
    }

    // Sends `command` with `data` as raw bytes and expects the reply's response code `code`.
    void ExpectRawAnswer(std::uint8_t command, const std::vector<std::uint8_t>& data,
                         std::uint8_t code) {
        ASSERT_EQ(m_server->BuildCommand(command), S_OK);
        for (const std::uint8_t b : data) {
            ASSERT_EQ(m_server->AddChar(b), S_OK);
        }
        std::int16_t count = 0;
        std::int16_t error = -9;
        std::int16_t status = 0;
        ASSERT_EQ(m_server->SendCommand(&count, &error, &status), S_OK);
        EXPECT_EQ((status >> 8) & 0xFF, code);
    }

    BindingReset m_reset;
    std::shared_ptr<Model> m_model;
    std::map<std::string, std::vector<std::uint8_t>> m_bound;
};

}  // namespace kv::hartio::test::positioner_server
