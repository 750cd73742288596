// The curve chooser's device signatures through the real HART I/O server and the simulated
// JVP2: 191 then 192 for the chosen curve, the reply's speed byte as it is and the spring range
// scaled by PresSlope and PresOffset (the firmware's own calibration or the nominal scale); a 192
// whose every try is lost builds the curves from what the variables held; a single lost or busy
// reply and a stray reply from another address are ridden out.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Jvp2MonitorFixture.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagDialogs.h"
#include "diagnostics/SigRecordSets.h"
#include "helpers/Jvp2Bound.h"
#include "kv/hartsim/FaultInjector.h"

namespace kv::jvp2::test {
namespace {

namespace ak = kv::appkit;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kReadDiagData = 191;
constexpr int kReadSignature = 192;

// The saved signature as the chooser loads it.
ak::SigRecordSet LoadSaved() {
    ak::SigRecordSetServices services;
    services.options = SignatureCurveOptions();
    ak::SigRecordSet set;
    EXPECT_EQ(ak::LoadSigRecordSet(ak::SigCurveSource::DeviceSaved, true, services, set),
              ak::SigLoadOutcome::Loaded);
    return set;
}

// The spring range comes out as the 6..18 psi the device's 191 states, whichever scale the
// program reads the words by: firmware 1.2.1's own calibration from its memory, or the nominal
// one of the later firmware.
struct SavedCase {
    const char* name;
    std::array<std::uint8_t, 3> firmware;
    float slope;  // the scale the program took
    float offset;
};

class Jvp2DiagSignatureLine : public Jvp2MonitorLineOf<SavedCase> {};

TEST_P(Jvp2DiagSignatureLine, TheSavedSignatureIsReadWith191And192) {
    const SavedCase& c = GetParam();
    StartLine({.firmware = c.firmware});
    RunMonitor([&](Jvp2MonitorModel&) {
        EXPECT_FLOAT_EQ(Bound<float>("PresSlope"), c.slope);
        EXPECT_FLOAT_EQ(Bound<float>("PresOffset"), c.offset);
        SetBound<std::uint8_t>("Speed", 40);
        ClearWire();
        const ak::SigRecordSet set = LoadSaved();
        EXPECT_EQ(Commands(), (std::vector<int>{kReadDiagData, kReadSignature}));
        EXPECT_EQ(Bound<std::uint8_t>("Curve"), 1);
        EXPECT_EQ(set.speedLevel, 3) << "the reply's speed byte";
        // To the nearest count of the scale.
        EXPECT_NEAR(set.lowerSpring, 6.0F, c.slope / 2);
        EXPECT_NEAR(set.upperSpring, 18.0F, c.slope / 2);
        ASSERT_EQ(set.curves.A1.size(), 9U);
        EXPECT_EQ(set.kind, "SIG-S");
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(Firmware, Jvp2DiagSignatureLine,
                         ::testing::Values(SavedCase{"Nominal", {1, 2, 4}, 0.004F, 0.0F},
                                           SavedCase{"OwnCalibration", {1, 2, 1}, 0.0041F, -0.05F}),
                         [](const ::testing::TestParamInfo<SavedCase>& info) {
                             return std::string(info.param.name);
                         });

struct FaultCase {
    const char* name;
    std::vector<Fault> faults;  // from 191 on
    bool answered;              // 192 came through in the end
};

class Jvp2DiagSignatureFaultTest : public Jvp2MonitorLineOf<FaultCase> {};

TEST_P(Jvp2DiagSignatureFaultTest, AnUnansweredReadKeepsWhatTheVariablesHeld) {
    const FaultCase& c = GetParam();
    StartLine();
    RunMonitor([&](Jvp2MonitorModel&) {
        // x 0.004 psi, the program's scale for the device: 0.4 and 1.2 psi.
        SetBound<std::int16_t>("LowerSpringRangeScaled", 100);
        SetBound<std::int16_t>("UpperSpringRangeScaled", 300);
        SetBound<std::uint8_t>("Speed", 7);
        m_line.ScriptFaults(0, c.faults);
        const ak::SigRecordSet set = LoadSaved();
        EXPECT_EQ(set.speedLevel, c.answered ? 3 : 7);
        // The device answers 6..18 psi: 1500 and 4500.
        EXPECT_FLOAT_EQ(set.lowerSpring, c.answered ? 6.0F : 0.4F);
        EXPECT_FLOAT_EQ(set.upperSpring, c.answered ? 18.0F : 1.2F);
        EXPECT_EQ(set.curves.A1.size(), 9U);
    });
}

const std::vector<Fault> kEveryTryOf192Lost{
    Fault{FaultKind::None},    Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
    Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply},
    Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}};

INSTANTIATE_TEST_SUITE_P(
    Faults, Jvp2DiagSignatureFaultTest,
    ::testing::Values(
        FaultCase{"EveryTryLost", kEveryTryOf192Lost, false},
        FaultCase{"BusyOnce", {Fault{FaultKind::None}, Fault{FaultKind::Busy}}, true},
        FaultCase{"LostOnce", {Fault{FaultKind::None}, Fault{FaultKind::NoReply}}, true},
        FaultCase{"WrongAddress", {Fault{FaultKind::None}, Fault{FaultKind::WrongAddress}}, true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp2::test
