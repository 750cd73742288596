// Orlent JVP's curve chooser reading the positioner's signatures through the real HART I/O server
// on the simulated JVP (fast clock): 191 then 192, 193 or 194 on the wire, the curves over the
// spring range each store keeps, and a read the positioner does not answer (busy, gone) told
// once with nothing loaded, also when replies are lost, late or from the wrong address before.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/SigRecordSets.h"
#include "kv/hartsim/FaultInjector.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::jvp1_diag_chooser_line_test {
namespace {

namespace ak = kv::appkit;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using std::chrono::milliseconds;

// The tries of a waited command on the simulated line.
constexpr int kCommandTries = 3;

std::vector<Fault> OnRequest(std::size_t request, Fault fault, int tries = kCommandTries) {
    std::vector<Fault> faults(request, Fault{});
    faults.insert(faults.end(), static_cast<std::size_t>(tries), fault);
    return faults;
}

struct ReadCase {
    const char* name;
    std::vector<Fault> faults = {};
    bool answered = true;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

const ReadCase kReadCases[] = {
    {.name = "AllAnswered"},
    // The server sends a lost or misaddressed request again; a late reply still counts.
    {.name = "DiagDataReplyLost", .faults = OnRequest(0, Fault{FaultKind::NoReply}, 1)},
    {.name = "SignatureAnsweredLate",
     .faults = OnRequest(1, Fault{.kind = FaultKind::Delayed, .delay = milliseconds{1}}, 1)},
    {.name = "SignatureFromTheWrongAddressOnce",
     .faults = OnRequest(1, Fault{FaultKind::WrongAddress}, 1)},
    // Busy on every try: no signature.
    {.name = "SignatureBusy", .faults = OnRequest(1, Fault{FaultKind::Busy}), .answered = false},
    {.name = "DiagDataFromTheWrongAddress",
     .faults = OnRequest(0, Fault{FaultKind::WrongAddress}),
     .answered = false},
};

class Jvp1DiagChooserLineTest : public test::Jvp1LineWith<ReadCase> {};

TEST_P(Jvp1DiagChooserLineTest, ReadsTheFactorySignature) {
    const ReadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        m_line.ScriptFaults(0, c.faults);
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        ak::SigRecordSet set;
        const ak::SigLoadOutcome outcome =
            ak::LoadSigRecordSet(ak::SigCurveSource::DeviceBaseline, true, services, set);
        if (c.answered) {
            EXPECT_EQ(Commands(), (std::vector<int>{191, 194}));
            // Each fault made the server send its request again.
            EXPECT_EQ(Commands(false).size() > 2, !c.faults.empty());
            ASSERT_EQ(outcome, ak::SigLoadOutcome::Loaded);
            // The factory store: 6 to 18 psi in hundredths, speed 3.
            EXPECT_FLOAT_EQ(set.lowerSpring, 6.0F);
            EXPECT_FLOAT_EQ(set.upperSpring, 18.0F);
            EXPECT_EQ(set.speedLevel, 3);
            EXPECT_EQ(set.kind, "SIG-F");
            ak::SignatureBytes counts{};
            std::copy_n(BoundBytes("SignatureFactory"), counts.size(), counts.begin());
            EXPECT_EQ(set.curves, ak::SignatureCurves(counts, 6.0F, 18.0F));
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_EQ(outcome, ak::SigLoadOutcome::StayOpen);
            ASSERT_EQ(BoxTexts().size(), 1U);
            EXPECT_NE(BoxTexts()[0].find("did not send its signature"), std::string::npos)
                << BoxTexts()[0];
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Reads, Jvp1DiagChooserLineTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Jvp1DiagChooserLineEndsTest = test::Jvp1LineOn<>;

// Each store by its own command, with its own counts, speed and spring range (the current one in
// pressure units from 191, the stored ones in signed hundredths): the saved and factory stores
// differ in all of them, so a store read for another shows.
TEST_F(Jvp1DiagChooserLineEndsTest, EachStoreByItsCommand) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    const std::vector<std::uint8_t> savedCounts{10,  20,  30,  40,  50,  60,  70, 80, 90,
                                                200, 180, 160, 140, 120, 100, 80, 60, 40};
    Device([&](kv::hartsim::JvpModel& model) {
        model.Table().SetFloat("LowerSpringRange", 5.5F);
        model.Table().SetFloat("UpperSpringRange", 19.5F);
        // A vacuum spring's saved range starts below zero; the factory store is the model's own
        // (6 to 18 psi, speed 3).
        model.SetStoredSignature(false, savedCounts, -50, 1650, 5);
    });
    RunProgram([&] {
        // The current signature's speed is the one the program sent with its last test.
        SetBoundValue<std::uint16_t>("Speed", 4);
        struct Case {
            ak::SigCurveSource source;
            int curve;
            int command;
            const char* kind;
            float lower;
            float upper;
            int speed;
            const char* counts;
        };
        const Case cases[] = {
            {ak::SigCurveSource::DeviceCurrent, kCurrentSignature, 192, "SIG-C", 5.5F, 19.5F, 4,
             "SignatureIn"},
            {ak::SigCurveSource::DeviceSaved, kSavedSignature, 193, "SIG-S", -0.5F, 16.5F, 5,
             "SignatureSaved"},
            {ak::SigCurveSource::DeviceBaseline, kFactorySignature, 194, "SIG-F", 6.0F, 18.0F, 3,
             "SignatureFactory"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            ClearWire();
            ak::SigRecordSetServices services;
            services.options = SignatureCurveOptions();
            ak::SigRecordSet set;
            ASSERT_EQ(ak::LoadSigRecordSet(c.source, true, services, set),
                      ak::SigLoadOutcome::Loaded);
            EXPECT_EQ(Commands(), (std::vector<int>{191, c.command}));
            EXPECT_EQ(set.kind, c.kind);
            EXPECT_FLOAT_EQ(set.lowerSpring, c.lower);
            EXPECT_FLOAT_EQ(set.upperSpring, c.upper);
            ak::SignatureBytes counts{};
            std::copy_n(BoundBytes(c.counts), counts.size(), counts.begin());
            EXPECT_EQ(set.curves, ak::SignatureCurves(counts, c.lower, c.upper));
            // The chooser draws a store as the Diagnostics page and its data file records do.
            EXPECT_EQ(set.curves, Jvp1SignatureCurves(c.curve));
            EXPECT_EQ(set.speedLevel, c.speed);
            if (c.curve == kSavedSignature) {
                EXPECT_TRUE(std::equal(savedCounts.begin(), savedCounts.end(), counts.begin()));
            }
        }
    });
    EXPECT_TRUE(BoxTexts().empty());
}

// The line is gone: the first read is not answered, told once, and nothing is loaded.
TEST_F(Jvp1DiagChooserLineEndsTest, AGoneLineLoadsNothing) {
    ASSERT_NO_FATAL_FAILURE(StartLine());
    RunProgram([&] {
        m_line.SetFaultRate(FaultKind::NoReply, 1.0);
        // Nothing can answer any more: the server's waits run on a faster clock.
        m_clock.SetFactor(200.0);
        ak::SigRecordSetServices services;
        services.options = SignatureCurveOptions();
        ak::SigRecordSet set;
        EXPECT_EQ(ak::LoadSigRecordSet(ak::SigCurveSource::DeviceSaved, true, services, set),
                  ak::SigLoadOutcome::StayOpen);
        EXPECT_EQ(Commands(), (std::vector<int>{191}));
        EXPECT_TRUE(set.curves.A1.empty());
    });
    ASSERT_EQ(BoxTexts().size(), 1U);
    EXPECT_NE(BoxTexts()[0].find("command 191"), std::string::npos) << BoxTexts()[0];
}

}  // namespace
}  // namespace kv::jvp::jvp1_diag_chooser_line_test
