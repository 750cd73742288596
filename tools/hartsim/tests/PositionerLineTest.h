#pragma once
// A simulated table-driven positioner (JVP, JVP2) alone on a line of its own, on the fake clock,
// asked through its long address: the fixture the models' own tests share.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "TestBytes.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/platform/TestClocks.h"

namespace kv::hartsim::test {

template <typename Model>
class PositionerLineTest : public ::testing::Test {
protected:
    // `address`: the long address every request carries.
    explicit PositionerLineTest(Bytes address) : m_address(std::move(address)) {}

    // A new line with the device of `state` (a test may start several in turn).
    template <typename Options>
    void StartPositioner(DeviceState state, const Options& options) {
        m_line = std::make_unique<LineSimulator>(LineOptions{5, 1});
        state.coldStart = false;
        m_line->AddDevice(state);
        m_model = Model::Install(*m_line, 0, options);
    }
    ParsedReply Ask(std::uint8_t command, const Bytes& data = {}) {
        const auto reply = ParseReply(m_line->Feed(LongRequest(m_address, command, data)));
        EXPECT_TRUE(reply.has_value()) << "command " << int{command};
        return reply.value_or(ParsedReply{});
    }
    std::uint8_t Code(std::uint8_t command, const Bytes& data = {}) {
        return Ask(command, data).responseCode;
    }
    std::uint8_t Mode() { return Ask(249).data.at(0); }
    float Position() {
        const Bytes data = Ask(1).data;
        ByteReader in(data);
        in.U8();  // the unit
        return in.Float();
    }
    // Changes the mode and waits out the settling time.
    void Enter(std::uint8_t command, std::uint8_t mode) {
        ASSERT_EQ(Code(command), 0);
        m_clock.Advance(std::chrono::milliseconds{1500});
        ASSERT_EQ(Mode(), mode);
    }
    // The line's fault injection on a memory read (252) of `address` (two bytes): no reply,
    // busy and a reply cut short in turn, then the whole 24 bytes.
    void ExpectFaultsReachMemoryRead(const Bytes& address) {
        const Bytes request = LongRequest(m_address, 252, address);
        m_line->ScriptFaults(
            0, {Fault{FaultKind::NoReply}, Fault{FaultKind::Busy}, Fault{FaultKind::CutShort}});
        EXPECT_TRUE(m_line->Feed(request).empty());
        EXPECT_EQ(ParseReply(m_line->Feed(request))->responseCode, kRcBusy);
        const auto cut = ParseReply(m_line->Feed(request));
        EXPECT_TRUE(!cut.has_value() || cut->data.size() < 24u);
        EXPECT_EQ(ParseReply(m_line->Feed(request))->data.size(), 24u);
    }

    kv::platform::FakeTimeSource m_clock;
    kv::platform::ScopedTimeSource m_scope{m_clock};
    std::unique_ptr<LineSimulator> m_line;
    std::shared_ptr<Model> m_model;

private:
    Bytes m_address;
};

}  // namespace kv::hartsim::test
