// The curve chooser's device signatures through the real HART I/O server and the simulated
// JVP2: 191 then 192 for the chosen curve, the reply's speed byte as it is and the spring range
// scaled by PresSlope and PresOffset; a 192 that goes unanswered (lost, busy, from the wrong
// address, a vanished line) builds the curves from what the variables held, without a crash.

#include <gtest/gtest.h>

#include <cstdint>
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

TEST_F(Jvp2DiagSignatureLine, AnUnansweredReadKeepsWhatTheVariablesHeld) {
    StartLine();
    RunMonitor([&](Jvp2MonitorModel&) {
        for (const FaultKind kind :
             {FaultKind::NoReply, FaultKind::Busy, FaultKind::WrongAddress}) {
            SCOPED_TRACE(kv::hartsim::FaultKindName(kind));
            SetBound<std::int16_t>("LowerSpringRangeScaled", 100);
            SetBound<std::int16_t>("UpperSpringRangeScaled", 300);
            SetBound<std::uint8_t>("Speed", 7);
            // 191 is answered; every try of 192 meets the fault.
            std::vector<Fault> faults{Fault{FaultKind::None}};
            faults.resize(9, Fault{kind});
            m_line.ScriptFaults(0, faults);
            m_notifier.QueueAnswer(IDIGNORE);
            const ak::SigRecordSet set = LoadSaved();
            EXPECT_EQ(set.speedLevel, 7);
            EXPECT_FLOAT_EQ(set.lowerSpring, 1.5F);
            EXPECT_FLOAT_EQ(set.upperSpring, 3.5F);
            m_line.ScriptFaults(0, {});
        }
    });
}

}  // namespace
}  // namespace kv::jvp2::test
