// A lost line's return through the real server on a pseudo-terminal: the identity command 0 gives
// at the polling address (with a device id whose top bit is set, which the server sign-extends),
// and whether the device that answers again is taken back: the one the program started with is,
// another one (other id, type or manufacturer) is not, and nor is a line where nothing answers
// or only another address does.
#include "hart/LineReturn.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SimulatedLineFixture.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/hartsim/SimDevice.h"

namespace kv::appkit::line_return_test {
namespace {

using kv::hartsim::FaultKind;

constexpr std::uint8_t kManufacturer = 0x60;
constexpr std::uint8_t kDeviceType = 0x11;
// Top bit of the 24 set: a sign-extended id would not compare equal.
constexpr std::uint32_t kDeviceId = 0xABCDEF;
constexpr DeviceIdentity kStarted{kManufacturer, kDeviceType, kDeviceId};

class LineReturnTest : public kv::devframework::test::SimulatedLineTest {
protected:
    void SetUp() override {
        kv::hartsim::DeviceState state;
        state.manufacturerId = kManufacturer;
        state.deviceType = kDeviceType;
        state.deviceId = kDeviceId;
        m_line.AddDevice(state);
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_EQ(m_server->SetPollingAddress(0), S_OK);
    }
    // Every request meets `kind` from now on (None: none does).
    void FailEveryRequest(FaultKind kind) {
        for (const FaultKind each : {FaultKind::NoReply, FaultKind::WrongAddress}) {
            m_line.SetFaultRate(each, each == kind ? 1.0 : 0.0);
        }
    }
};

TEST_F(LineReturnTest, ConnectAgainGivesTheIdentityTheDeviceAnswersWith) {
    const std::optional<DeviceIdentity> found = ConnectAgain(*m_server);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->mfgId, kManufacturer);
    EXPECT_EQ(found->deviceType, kDeviceType);
    EXPECT_EQ(found->deviceId, kDeviceId);
}

// What answers on the returned line, and whether the program takes it back as its own device.
struct ReturnCase {
    const char* name;
    std::function<void(kv::hartsim::DeviceState&)> change;  // the device that answers now
    FaultKind fault;                                        // on every request
    bool takenBack;
};

const ReturnCase kReturns[] = {
    {"TheSameDevice", {}, FaultKind::None, true},
    {"AnotherDeviceId", [](kv::hartsim::DeviceState& s) { s.deviceId = kDeviceId - 1; },
     FaultKind::None, false},
    {"AnotherDeviceType", [](kv::hartsim::DeviceState& s) { s.deviceType = kDeviceType + 1; },
     FaultKind::None, false},
    {"AnotherManufacturer", [](kv::hartsim::DeviceState& s) { s.manufacturerId = 0x26; },
     FaultKind::None, false},
    {"NothingAnswers", {}, FaultKind::NoReply, false},
    {"OnlyAnotherAddressAnswers", {}, FaultKind::WrongAddress, false},
};

class LineReturnCaseTest : public LineReturnTest,
                           public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(LineReturnCaseTest, TakesBackOnlyTheDeviceItStartedWith) {
    const ReturnCase& c = GetParam();
    LineReturn lineReturn;
    lineReturn.SetIdentity(kStarted);
    lineReturn.SetLost();
    if (c.change) {
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice& device) { c.change(device.State()); });
    }
    FailEveryRequest(c.fault);
    EXPECT_EQ(lineReturn.CheckReturn(*m_server), c.takenBack);
    // Only the caller's Back ends the loss, after it has read the configuration again.
    EXPECT_TRUE(lineReturn.IsLost());
    EXPECT_EQ(lineReturn.Identity(), std::optional<DeviceIdentity>(kStarted))
        << "a device that answered does not replace the identity the program started with";
    // The device the program started with answers again later: it is taken back.
    if (!c.takenBack) {
        FailEveryRequest(FaultKind::None);
        m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) {
            device.State().manufacturerId = kManufacturer;
            device.State().deviceType = kDeviceType;
            device.State().deviceId = kDeviceId;
        });
        EXPECT_TRUE(lineReturn.CheckReturn(*m_server));
    }
}

INSTANTIATE_TEST_SUITE_P(Returns, LineReturnCaseTest, ::testing::ValuesIn(kReturns),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that never learnt its device's identity takes whichever device answers, but not a
// line where nothing does.
TEST_F(LineReturnTest, WithoutAStartIdentityAnyAnsweringDeviceIsTakenBack) {
    LineReturn lineReturn;
    lineReturn.SetLost();
    m_line.EditDevice(0, [](kv::hartsim::SimDevice& device) { device.State().deviceId = 7; });
    EXPECT_TRUE(lineReturn.CheckReturn(*m_server));
    FailEveryRequest(FaultKind::NoReply);
    EXPECT_FALSE(lineReturn.CheckReturn(*m_server));
}

}  // namespace
}  // namespace kv::appkit::line_return_test
