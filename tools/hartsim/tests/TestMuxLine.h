#pragma once
// A multiplexer model installed on a line of its own and asked in long frames at its own
// address, for the tests of the multiplexer models.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "TestBytes.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim::test {

template <typename Mux, typename Options>
class MuxLineTest : public ::testing::Test {
protected:
    // device: the multiplexer's own device; address: its long address as a primary master
    // sends it.
    MuxLineTest(DeviceState device, Bytes address)
        : m_device(std::move(device)), m_address(std::move(address)) {
        m_device.coldStart = false;
    }

    void Start(Options options = {}) {
        m_mux.emplace(options);
        m_mux->Install(m_line, m_line.AddDevice(m_device));
    }

    std::optional<ParsedReply> Ask(std::uint8_t command, const Bytes& data = {}) {
        return ParseReply(m_line.Feed(LongRequest(m_address, command, data)));
    }

    // Asks and expects success; the reply's data.
    std::string Data(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = Ask(command, data);
        if (!reply) {
            ADD_FAILURE() << "no reply to command " << int{command};
            return {};
        }
        EXPECT_EQ(reply->responseCode, 0) << "command " << int{command};
        return ToHex(reply->data);
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    DeviceState m_device;
    Bytes m_address;
    std::optional<Mux> m_mux;  // declared before the line, so it outlives it
    LineSimulator m_line;
};

}  // namespace kv::hartsim::test
