#pragma once
// The simulated JVP II XR on a line served to the real server over a pseudo-terminal, on the
// fake clock: the server's built-in tables of device type 202 are selected and the retry count
// is the program's.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BindingReset.h"
#include "Jvp2XrModel.h"
#include "SimLine.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::hartio::test::jvp2xr_server {

class Jvp2XrServerFixture : public SimLineTest {
protected:
    static constexpr int kConnectAttempts = 3;

    void StartModel(std::uint8_t revision) {
        kv::hartsim::Jvp2XrOptions options;
        options.universalRevision = revision;
        options.mode = 0;  // setup: configuration writes are allowed
        StartWith(options);
    }

    void StartWith(const kv::hartsim::Jvp2XrOptions& options) {
        kv::hartsim::DeviceState state = kv::hartsim::Jvp2XrDeviceState(options, 0);
        state.coldStart = false;
        const std::size_t index = m_line.AddDevice(state);
        m_model = kv::hartsim::Jvp2XrModel::Install(m_line, index, options);
        StartLine();
        // As the program sets it at start-up: a reply a loaded machine hands over late is tried
        // again rather than failing the exchange (the identity read included).
        ASSERT_EQ(m_server->SetRetryCount(3), S_OK);
        // The identity read makes its own tries; on a machine loaded by parallel builds a
        // reply may still come too late for all of them, so the test connects again as the
        // program's user would.
        std::int16_t error = -9;
        std::int16_t status = 0;
        for (int attempt = 0; attempt < kConnectAttempts && error != 0; ++attempt) {
            ASSERT_EQ(m_server->Connect(&error, &status), S_OK);
        }
        ASSERT_EQ(error, 0);
        ASSERT_EQ(m_server->SetDeviceType(202, options.firmware[0], options.firmware[1],
                                          options.firmware[2]),
                  S_OK);
    }

    // The model's values of the last exchange, read while the line holds still.
    std::pair<kv::hartsim::table::Values, kv::hartsim::table::Values> LastExchange() {
        std::pair<kv::hartsim::table::Values, kv::hartsim::table::Values> seen;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) {
            seen = {m_model->Table().LastRequest(), m_model->Table().LastReply()};
        });
        return seen;
    }

    BindingReset m_reset;
    std::shared_ptr<kv::hartsim::Jvp2XrModel> m_model;
    std::map<std::string, std::vector<std::uint8_t>> m_bound;
};

}  // namespace kv::hartio::test::jvp2xr_server
