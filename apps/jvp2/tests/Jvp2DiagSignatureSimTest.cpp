// The curve chooser's device signatures through the real HART I/O server and the simulated
// JVP2: 191 then 192 for the chosen curve, the reply's speed byte as it is and the spring range
// scaled by PresSlope and PresOffset; a 192 whose every try is lost builds the curves from what
// the variables held; a single lost or busy reply and a stray reply from another address are
// ridden out.

#include <gtest/gtest.h>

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

class Jvp2DiagSignatureLine : public Jvp2MonitorLine {
protected:
    // The saved signature as the chooser loads it.
    static ak::SigRecordSet LoadSaved() {
        SetBound<float>("PresSlope", 0.01F);
        SetBound<float>("PresOffset", 0.5F);
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        ak::SigRecordSet set;
        EXPECT_EQ(ak::LoadSigRecordSet(ak::SigCurveSource::DeviceSaved, true, services, set),
                  ak::SigLoadOutcome::Loaded);
        return set;
    }
};

TEST_F(Jvp2DiagSignatureLine, TheSavedSignatureIsReadWith191And192) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel&) {
        SetBound<std::uint8_t>("Speed", 40);
        ClearWire();
        const ak::SigRecordSet set = LoadSaved();
        EXPECT_EQ(Commands(), (std::vector<int>{kReadDiagData, kReadSignature}));
        EXPECT_EQ(Bound<std::uint8_t>("Curve"), 1);
        EXPECT_EQ(set.speedLevel, 3) << "the reply's speed byte";
        // The simulated device answers 600 and 1800: x 0.01 + 0.5.
        EXPECT_FLOAT_EQ(set.lowerSpring, 6.5F);
        EXPECT_FLOAT_EQ(set.upperSpring, 18.5F);
        ASSERT_EQ(set.curves.A1.size(), 9U);
        EXPECT_EQ(set.kind, "SIG-S");
        EXPECT_TRUE(m_notifier.Boxes().empty());
    });
}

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
        SetBound<std::int16_t>("LowerSpringRangeScaled", 100);
        SetBound<std::int16_t>("UpperSpringRangeScaled", 300);
        SetBound<std::uint8_t>("Speed", 7);
        SetBound<float>("PresSlope", 0.01F);
        SetBound<float>("PresOffset", 0.5F);
        m_line.ScriptFaults(0, c.faults);
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        ak::SigRecordSet set;
        ASSERT_EQ(ak::LoadSigRecordSet(ak::SigCurveSource::DeviceSaved, true, services, set),
                  ak::SigLoadOutcome::Loaded);
        EXPECT_EQ(set.speedLevel, c.answered ? 3 : 7);
        EXPECT_FLOAT_EQ(set.lowerSpring, c.answered ? 6.5F : 1.5F);
        EXPECT_FLOAT_EQ(set.upperSpring, c.answered ? 18.5F : 3.5F);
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
