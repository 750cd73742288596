// The device report's reads (ReadReportData) through the real HART I/O server on a pseudo-terminal
// to the simulated JVP2, on the frame log: the commands by firmware (the option bytes from 10204,
// the signatures from 10201, the raw read of the pressure calibration only when the software and
// hardware revisions are 1), each signature record with its own reply's speed, nothing offline;
// and the line's faults: a lost, busy, stray, refused or late reply of a signature or of the raw
// read, a line that falls silent, and a server that fails in the middle of a data file's save.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Jvp2ReportLine.h"
#include "Jvp2SheetFakes.h"
#include "datafile/Jvp2DataFiles.h"
#include "datafile/Jvp2DataKeys.h"
#include "helpers/Jvp2Bound.h"
#include "kv/hartsim/FaultInjector.h"
#include "kv/platform/ProfileFile.h"
#include "report/Jvp2Report.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2::test {
namespace {

namespace ak = kv::appkit;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kReportReadSignature = 192;
constexpr int kReadMemory = 252;
constexpr int kReadOptionBytes = 202;
const std::vector<int> kPlainReads{191, 139, 2, 141, 137};
// The simulated device's calibration floats at 0x3B0C, and the nominal psi slope.
constexpr float kDeviceSlope = 0.0041F;
constexpr float kDeviceOffset = -0.05F;
constexpr float kNominalSlope = 0.004F;
// What the records and the calibration hold before the reads.
constexpr std::uint8_t kHeldSpeed = 99;
constexpr float kHeldSlope = 7.0F;
constexpr float kHeldOffset = 3.0F;

void HoldValues() {
    ak::SignatureSummary held;
    held.speed = kHeldSpeed;
    held.lowerSpringRange = -1;
    Jvp2SignatureRecords() = {held, held, held};
    SetBound<float>("PresSlope", kHeldSlope);
    SetBound<float>("PresOffset", kHeldOffset);
    SetBound<std::uint8_t>("Curve", 2);
}

// 191, 139, 2, 141, 137, then 192 for curves 2, 1, 0, then 252.
constexpr int kBeforeSaved = 6;
constexpr int kBeforeRaw = 8;
const std::vector<Fault> kReportAllTriesLost(4, Fault{FaultKind::NoReply});

std::vector<int> Plus(std::vector<int> commands, const std::vector<int>& more) {
    commands.insert(commands.end(), more.begin(), more.end());
    return commands;
}

struct FirmwareCase {
    const char* name;
    std::array<std::uint8_t, 3> firmware;
    std::vector<int> commands;
    bool signaturesRead;
    float slope;  // after the reads
    float offset;
    // The current signature's spring range words: the device's 6..18 psi in the counts of the
    // scale the program read, or what the record held.
    std::int16_t lower;
    std::int16_t upper;
};

class Jvp2ReportReadTest : public Jvp2ReportLineOf<FirmwareCase> {};

TEST_P(Jvp2ReportReadTest, ReadReportDataSendsWhatTheFirmwareHas) {
    const FirmwareCase& c = GetParam();
    kv::hartsim::Jvp2Options options;
    options.firmware = c.firmware;
    StartLine(options);
    GiveEachCurveItsSpeed();
    RunMonitor([&](Jvp2MonitorModel&) {
        HoldValues();
        ClearWire();
        ReadReportData();
        EXPECT_EQ(Commands(), c.commands);
        const ak::ReportSignatures& records = Jvp2SignatureRecords();
        EXPECT_EQ(records.baseline.speed, c.signaturesRead ? kBaselineSpeed : kHeldSpeed);
        EXPECT_EQ(records.saved.speed, c.signaturesRead ? kSavedSpeed : kHeldSpeed);
        EXPECT_EQ(records.current.speed, c.signaturesRead ? kCurrentSpeed : kHeldSpeed);
        EXPECT_EQ(records.current.lowerSpringRange, c.lower);
        EXPECT_EQ(records.current.upperSpringRange, c.upper);
        EXPECT_EQ(Bound<std::uint8_t>("Curve"), c.signaturesRead ? 0 : 2);
        EXPECT_FLOAT_EQ(Bound<float>("PresSlope"), c.slope);
        EXPECT_FLOAT_EQ(Bound<float>("PresOffset"), c.offset);
        for (const auto& frame : Frames()) {
            if (kv::pallas::test::DecodeRequest(frame).command == kReadMemory) {
                EXPECT_EQ(kv::pallas::test::RequestData(frame),
                          (std::vector<std::uint8_t>{0x3B, 0x0C}));
            }
        }
        EXPECT_EQ(m_notifier.Unexpected(), 0);
    });
}

const std::vector<int> kSignatures{kReportReadSignature, kReportReadSignature,
                                   kReportReadSignature};

INSTANTIATE_TEST_SUITE_P(
    Firmware, Jvp2ReportReadTest,
    ::testing::Values(
        FirmwareCase{"Fw10200", {1, 2, 0}, kPlainReads, false, kHeldSlope, kHeldOffset, -1, 0},
        FirmwareCase{"Fw10201WithTheRawRead",
                     {1, 2, 1},
                     Plus(Plus(kPlainReads, kSignatures), {kReadMemory}),
                     true,
                     kDeviceSlope,
                     kDeviceOffset,
                     1476,
                     4402},
        FirmwareCase{"Fw10203",
                     {1, 2, 3},
                     Plus(kPlainReads, kSignatures),
                     true,
                     kNominalSlope,
                     0.0F,
                     1500,
                     4500},
        FirmwareCase{"Fw10204",
                     {1, 2, 4},
                     Plus(Plus(kPlainReads, {kReadOptionBytes}), kSignatures),
                     true,
                     kNominalSlope,
                     0.0F,
                     1500,
                     4500}),
    [](const ::testing::TestParamInfo<FirmwareCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(Jvp2ReportLine, ReadReportDataOfflineSendsNothing) {
    StartLine();
    GiveEachCurveItsSpeed();
    RunMonitor([&](Jvp2MonitorModel&) {
        HoldValues();
        ClearWire();
        Jvp2().frameworkGlobals.Offline = 1;
        ReadReportData();
        Jvp2().frameworkGlobals.Offline = 0;
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(Jvp2SignatureRecords().current.speed, kHeldSpeed);
        EXPECT_FLOAT_EQ(Bound<float>("PresSlope"), kHeldSlope);
    });
}

// The device data file's save reads the report's data first: the file carries the device's
// signature records, and its load puts them back.
TEST_F(Jvp2ReportLine, ADataFileSaveCarriesTheSignaturesTheReportReads) {
    StartLine();
    GiveEachCurveItsSpeed();
    const std::filesystem::path file = m_scratch.Root() / "valve.dp1";
    RunMonitor([&](Jvp2MonitorModel&) {
        HoldValues();
        ClearWire();
        Jvp2DataFileHooks hooks;
        hooks.readReportData = ReadReportData;
        hooks.chooser = [&](const ak::FileChoice&) { return std::optional(file.string()); };
        ASSERT_EQ(SaveDeviceDataFile(hooks), 1);
        EXPECT_EQ(CountOf(Commands(), kReportReadSignature), 3);
        for (const auto& [key, speed] :
             {std::pair{"Speed", kCurrentSpeed}, std::pair{"SavedSpeed", kSavedSpeed},
              std::pair{"BaselineSpeed", kBaselineSpeed}}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(kv::platform::GetPrivateProfileString("DATA", key, "", file),
                      std::to_string(speed));
        }
        HoldValues();
        Jvp2DataFileHooks load;
        load.chooser = hooks.chooser;
        ASSERT_EQ(LoadDeviceDataFile(load, false), 1);
        EXPECT_EQ(Jvp2SignatureRecords().saved.speed, kSavedSpeed);
        EXPECT_EQ(Jvp2SignatureRecords().baseline.speed, kBaselineSpeed);
        EXPECT_EQ(Jvp2SignatureRecords().current.speed, kCurrentSpeed);
    });
}

// A server call that fails in the middle of the reads ends the save there: the data file, which
// would carry values held from before, is not written, and the Monitor's command tells the
// failure instead of the save. Here the server goes when the device hears the saved signature's
// request.
TEST_F(Jvp2ReportLine, ASaveWhoseServerFailsMidReadsWritesNothingAndTellsIt) {
    StartCalibratedLine();
    const std::filesystem::path file = m_scratch.Root() / "valve.dp1";
    RunMonitor([&](Jvp2MonitorModel&) {
        HoldValues();
        int chosen = 0;
        Jvp2DataFileHooks hooks;
        hooks.readReportData = ReadReportData;
        hooks.chooser = [&](const ak::FileChoice&) {
            ++chosen;
            return std::optional(file.string());
        };
        const std::size_t before = m_notifier.Boxes().size();
        m_notifier.QueueAnswer(IDOK);  // the save's question
        m_notifier.QueueAnswer(IDOK);  // the failure
        bool saved = true;
        {
            const ServerGone gone(*this, kBeforeSaved + 1);
            saved = kv::ui::RunGuarded("Monitor command", [&] { OnSaveJvpData(hooks, {}); });
            EXPECT_TRUE(gone.Gone());
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(chosen, 0) << "no file is asked for after the reads broke off";
        EXPECT_EQ(Commands(), Plus(kPlainReads, {kReportReadSignature, kReportReadSignature}))
            << "nothing after the saved signature";
        EXPECT_EQ(Jvp2SignatureRecords().current.speed, kHeldSpeed);
        const std::vector<std::string> boxes = BoxesFrom(m_notifier, before);
        ASSERT_EQ(boxes.size(), 2U) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0], Rc("sAP1"));
        EXPECT_NE(boxes[1].find("no HART I/O server"), std::string::npos) << boxes[1];
        EXPECT_EQ(m_notifier.Unexpected(), 0);
    });
}

// The restore writes the file's values and then reads the report's data again. A server that
// goes in the middle of those reads leaves the restore done: the pages are refreshed with what
// the device now holds, the broken-off reads are told as the report tells them, and the
// Monitor's command reports no failed restore.
TEST_F(Jvp2ReportLine, ARestoreWhoseReadsBreakOffStillRefreshesThePages) {
    StartCalibratedLine();
    const std::filesystem::path file = m_scratch.Root() / "valve.dp1";
    RunMonitor([&](Jvp2MonitorModel&) {
        Jvp2DataFileHooks hooks;
        hooks.chooser = [&](const ak::FileChoice&) { return std::optional(file.string()); };
        ASSERT_EQ(SaveDeviceDataFile(hooks), 1);
        sheet_fakes::CallLog log;
        hooks.windowlessPage = [&log](Jvp2Page page) -> std::unique_ptr<EditPageHooks> {
            return std::make_unique<sheet_fakes::FakeEditPage>(
                log, page == Jvp2Page::Configure ? "configure" : "calibrate");
        };
        std::optional<ServerGone> gone;
        hooks.readReportData = [&] {
            gone.emplace(*this, kBeforeSaved + 1);
            ReadReportData();
        };
        std::vector<std::string> refreshed;
        Jvp2DataFileMonitor monitor;
        monitor.refreshAfterRestore = [&] {
            refreshed.push_back(gone && gone->Gone() ? "after the reads broke off" : "early");
        };
        const std::size_t before = m_notifier.Boxes().size();
        m_notifier.QueueAnswer(IDYES);  // the restore's question
        m_notifier.QueueAnswer(IDOK);   // sAP4
        m_notifier.QueueAnswer(IDOK);   // the broken-off reads
        const bool done =
            kv::ui::RunGuarded("Monitor command", [&] { OnRestoreJvpData(hooks, monitor); });

        EXPECT_TRUE(done) << "the restore itself succeeded";
        EXPECT_EQ(refreshed, std::vector<std::string>{"after the reads broke off"});
        EXPECT_NE(std::find(log.begin(), log.end(), "configure.WriteToDevice"), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), "calibrate.WriteToDevice"), log.end());
        EXPECT_EQ(Commands(), Plus(kPlainReads, {kReportReadSignature, kReportReadSignature}))
            << "nothing after the saved signature";
        const std::vector<std::string> boxes = BoxesFrom(m_notifier, before);
        ASSERT_EQ(boxes.size(), 3U) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0], kRestoreQuestion);
        EXPECT_EQ(boxes[1], Rc("sAP4"));
        EXPECT_NE(boxes[2].find("no HART I/O server"), std::string::npos) << boxes[2];
        EXPECT_EQ(m_notifier.Unexpected(), 0);
        gone.reset();
    });
}

struct ReportFaultCase {
    const char* name;
    int before;                 // requests answered before the faults
    std::vector<Fault> faults;  // then
    bool silent;                // the current signature is lost too
    int serverBoxes;            // answered Ignore
    bool savedRead;             // the saved signature (the second 192) came through
    float slope;
    float offset;
    // The raw read's reply as the device gives it: all of its 24-byte block, or only its first
    // bytes (the reply's own byte count then says so); a block that holds a slope of 0.
    std::size_t memoryReplyBytes = 24;
    bool zeroSlope = false;
};

class Jvp2ReportFaultTest : public Jvp2ReportLineOf<ReportFaultCase> {};

TEST_P(Jvp2ReportFaultTest, AnUnansweredReadKeepsOrFallsBack) {
    const ReportFaultCase& c = GetParam();
    StartCalibratedLine();
    Device([&](kv::hartsim::Jvp2Model& device) {
        device.SetMemoryReplyBytes(c.memoryReplyBytes);
        if (c.zeroSlope) {
            device.Table().SetFloat("PresSlope", 0.0F);
        }
    });
    RunMonitor([&](Jvp2MonitorModel&) {
        HoldValues();
        for (int i = 0; i < c.serverBoxes; ++i) {
            m_notifier.QueueAnswer(IDIGNORE);
        }
        std::vector<Fault> script(static_cast<std::size_t>(c.before), Fault{FaultKind::None});
        script.insert(script.end(), c.faults.begin(), c.faults.end());
        m_line.ScriptFaults(0, script);
        ReadReportData();
        const ak::ReportSignatures& records = Jvp2SignatureRecords();
        EXPECT_EQ(records.saved.speed, c.savedRead ? kSavedSpeed : kHeldSpeed)
            << "a curve not answered keeps its record";
        EXPECT_EQ(records.baseline.speed, kBaselineSpeed);
        EXPECT_EQ(records.current.speed, c.silent ? kHeldSpeed : kCurrentSpeed);
        EXPECT_FLOAT_EQ(Bound<float>("PresSlope"), c.slope);
        EXPECT_FLOAT_EQ(Bound<float>("PresOffset"), c.offset);
        EXPECT_EQ(m_notifier.Unexpected(), 0);
    });
}

// Invalid selection, without data: the server tries again as for a frame it could not read.
const std::vector<Fault> kAllTriesRefused(4, Fault{FaultKind::ResponseCode, 2, 0});
// The device stops answering after the baseline signature: every try of the rest is lost.
const std::vector<Fault> kSilentFromTheSaved(12, Fault{FaultKind::NoReply});

INSTANTIATE_TEST_SUITE_P(
    Faults, Jvp2ReportFaultTest,
    ::testing::Values(
        ReportFaultCase{"Clean", 0, {}, false, 0, true, kDeviceSlope, kDeviceOffset},
        ReportFaultCase{"SavedLostOnce",
                        kBeforeSaved,
                        {{FaultKind::NoReply}},
                        false,
                        0,
                        true,
                        kDeviceSlope,
                        kDeviceOffset},
        ReportFaultCase{"SavedBusyOnce",
                        kBeforeSaved,
                        {{FaultKind::Busy}},
                        false,
                        0,
                        true,
                        kDeviceSlope,
                        kDeviceOffset},
        ReportFaultCase{"SavedFromAnotherAddress",
                        kBeforeSaved,
                        {{FaultKind::WrongAddress}},
                        false,
                        0,
                        true,
                        kDeviceSlope,
                        kDeviceOffset},
        ReportFaultCase{"SavedNeverAnswered", kBeforeSaved, kReportAllTriesLost, false, 1, false,
                        kDeviceSlope, kDeviceOffset},
        ReportFaultCase{"SavedRefused", kBeforeSaved, kAllTriesRefused, false, 0, false,
                        kDeviceSlope, kDeviceOffset},
        ReportFaultCase{"RawReadLostOnce",
                        kBeforeRaw,
                        {{FaultKind::NoReply}},
                        false,
                        0,
                        true,
                        kDeviceSlope,
                        kDeviceOffset},
        ReportFaultCase{"RawReadFromAnotherAddress",
                        kBeforeRaw,
                        {{FaultKind::WrongAddress}},
                        false,
                        0,
                        true,
                        kDeviceSlope,
                        kDeviceOffset},
        ReportFaultCase{"RawReadNeverAnswered", kBeforeRaw, kReportAllTriesLost, false, 0, true,
                        kNominalSlope, 0.0F},
        ReportFaultCase{"RawReadBusy", kBeforeRaw, std::vector<Fault>(4, Fault{FaultKind::Busy}),
                        false, 0, true, kNominalSlope, 0.0F},
        ReportFaultCase{"RawReadRefused", kBeforeRaw, kAllTriesRefused, false, 0, true,
                        kNominalSlope, 0.0F},
        // The answer stays due far beyond the server's tries, however long a loaded machine
        // makes them; the raw read is the last request, and the line ends with the case.
        ReportFaultCase{"RawReadLate",
                        kBeforeRaw,
                        {{.kind = FaultKind::Delayed, .delay = std::chrono::seconds{30}}},
                        false,
                        0,
                        true,
                        kNominalSlope,
                        0.0F},
        ReportFaultCase{"LineFallsSilent", kBeforeSaved, kSilentFromTheSaved, true, 2, false,
                        kNominalSlope, 0.0F},
        // The floats come only from a reply whose own byte count holds them both, and a slope
        // of 0 is none.
        ReportFaultCase{
            "RawReadOfBothFloatsOnly", 0, {}, false, 0, true, kDeviceSlope, kDeviceOffset, 8},
        ReportFaultCase{"RawReadOfTheStatusOnly", 0, {}, false, 0, true, kNominalSlope, 0.0F, 0},
        ReportFaultCase{"RawReadOfTheSlopeOnly", 0, {}, false, 0, true, kNominalSlope, 0.0F, 4},
        ReportFaultCase{"RawReadOneByteShort", 0, {}, false, 0, true, kNominalSlope, 0.0F, 7},
        ReportFaultCase{
            "RawReadOfSlopeZero", 0, {}, false, 0, true, kNominalSlope, 0.0F, 24, true}),
    [](const ::testing::TestParamInfo<ReportFaultCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace kv::jvp2::test
