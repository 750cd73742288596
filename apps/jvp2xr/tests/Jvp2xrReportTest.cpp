/*
 * Runs the report's device reads, the data file's save and the RTF report against a simulated
 * positioner and checks what went over the wire, what was kept and what the user was told.
 * StartDevice must come first: it starts the line and gives the device three distinct signatures.
 * WithDevice then connects, clears the traces of connecting and runs the test's body, which works
 * on the program's globals and the shared signature records. Failures are placed by counting
 * requests, so the command order checked in the first test underlies the later ones.
 */
#include "report/Jvp2xrReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "ServerGone.h"
#include "datafile/Jvp2xrDataFiles.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"
#include "report/CRtfReport.h"
#include "settings/ProductSettings.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr::report_test {
namespace {

using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
constexpr int kReadSignature = 192;
// All 18 points differ, so a shifted or swapped point shows. The other two signatures are flat,
// and their first point is enough to tell which curve was stored.
const std::vector<std::uint8_t> kBaseline = {10, 20, 30, 40, 50, 60, 70, 80, 90,
                                             91, 81, 71, 61, 51, 41, 31, 21, 11};
const std::vector<std::uint8_t> kSaved(18, 100);
const std::vector<std::uint8_t> kCurrent(18, 200);

// Binary mode keeps the bytes as written, without newline translation, for exact comparison. A
// file that does not open gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report's reads and the Monitor's report through the real server on the simulated
// positioner, whose three signatures differ; reports go to a private temporary folder.
class Jvp2xrReportTest : public test::Jvp2xrMonitorLine {
protected:
    // The members are initialized before this body runs, so TMPDIR already names the folder that
    // is created here.
    Jvp2xrReportTest() { std::filesystem::create_directories(m_temp); }

    void StartDevice(std::array<std::uint8_t, 2> options) {
        kv::hartsim::Jvp2XrOptions sim;
        sim.optionConfig = {options[0], options[1]};
        StartLine(sim);
        // The first argument is the curve selector as sent in request 192: 2 is the baseline, 1
        // the saved signature and 0 the current one. Spring ranges and speeds differ as well, so a
        // record filled from the wrong curve cannot match.
        Device([](kv::hartsim::Jvp2XrModel& d) {
            d.SetSignature(2, kBaseline, 2500, 7500, 24);
            d.SetSignature(1, kSaved, 2000, 6000, 12);
            d.SetSignature(0, kCurrent, 1000, 5000, 8);
        });
    }
    // Connects, forgets the records and the wire, then runs `body`.
    void WithDevice(const std::function<void()>& body) {
        RunProgram([&] {
            Jvp2xrMonitorModel model(m_view);
            // The assertion leaves only this lambda: if connecting fails, the body does not run
            // and the test is marked failed.
            ASSERT_TRUE(model.OnInitDialog());
            // Has to follow OnInitDialog, whose requests would otherwise be counted as the body's
            // and shift the positions at which faults are placed.
            ReportSignatureRecords() = {};
            ClearWire();
            body();
        });
    }
    // The curve selector of each 192 request, retries counted once.
    std::vector<int> CurvesAsked() {
        std::vector<int> curves;
        const auto frames = Frames();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A frame equal to the one just before it is taken as a retry. Successive signature
            // requests differ in their selector, so no real one is dropped.
            if (i > 0 && kv::pallas::test::SameRequest(frames[i], frames[i - 1])) {
                continue;
            }
            const auto layout = kv::pallas::test::LayOutRequest(frames[i]);
            if (frames[i].at(layout.command) == kReadSignature) {
                // In a HART frame the byte count follows the command and the data comes after it,
                // so the first data byte, the selector, is two past the command. at() throws on a
                // frame too short to hold it.
                curves.push_back(frames[i].at(layout.command + 2));
            }
        }
        return curves;
    }
    // Writes to the settings the report reads its template and program from, so it must be called
    // before CreateReport. A failed write marks the test failed but returns only from this helper.
    void SetSetting(const char* key, const std::string& value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kReportSection, key, value.c_str(),
                                                            kv::devframework::GetSettingsPath()));
    }

    // The server that goes when the device hears a given request.
    using ServerGone = kv::appkit::test::ServerGone<Jvp2xrReportTest>;
    // ServerGone takes the fixture itself and needs its protected members.
    friend ServerGone;

    // Declared before m_tmpdir, whose initializer uses it; members are initialized in order of
    // declaration.
    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
};

// 200, 191, 139, 2, 141, 137, 142, then the baseline's and the saved signature's 192.
constexpr std::size_t kSavedSignatureRequest = 9;
// Nine entries, because the request at which the server goes has already been heard by the device
// and is on the wire.
const std::vector<int> kUpToTheSavedSignature = {200, 191, 139, 2, 141, 137, 142, 192, 192};

// Establishes the full sequence on a device that offers everything: the option and counter
// commands first, then the curves in the order 2, 1, 0.
TEST_F(Jvp2xrReportTest, ReadsTheOptionsTheCountersAndTheThreeSignaturesKeepingTheSpeed) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        // Differs from the device's speeds of 24, 12 and 8. A signature's answer brings its own
        // speed along, so a missed restore would leave one of those here and in the records.
        SetBound<std::uint8_t>("Speed", 9);
        ReadReportData();
        EXPECT_EQ(Commands(), (std::vector<int>{200, 191, 139, 2, 141, 137, 142, 192, 192, 192}));
        EXPECT_EQ(CurvesAsked(), (std::vector<int>{2, 1, 0}));
        EXPECT_EQ(Bound<std::uint8_t>("Speed"), 9) << "the speed is put back after each read";
        // The selector is a bound value too, and must end on the current signature and not on the
        // last history curve.
        EXPECT_EQ(Bound<std::uint8_t>("Curve"), 0);
        const kv::appkit::ReportSignatures& r = ReportSignatureRecords();
        EXPECT_EQ(
            std::vector<std::uint8_t>(r.baseline.signature.begin(), r.baseline.signature.end()),
            kBaseline);
        EXPECT_EQ(r.baseline.lowerSpringRange, 2500);
        EXPECT_EQ(r.baseline.upperSpringRange, 7500);
        EXPECT_EQ(std::vector<std::uint8_t>(r.saved.signature.begin(), r.saved.signature.end()),
                  kSaved);
        EXPECT_EQ(r.saved.lowerSpringRange, 2000);
        EXPECT_EQ(r.current.signature.front(), 200);
        EXPECT_EQ(r.current.upperSpringRange, 5000);
        // Firmware 3.3.0: the baseline's speed in eighths, the others as kept.
        EXPECT_EQ(r.baseline.speed, 9 >> 3);
        EXPECT_EQ(r.saved.speed, 9);
        EXPECT_EQ(r.current.speed, 9);
    });
}

// The name becomes part of the GoogleTest test name, so it may hold only letters and digits and
// must be unique within the suite.
struct OptionCase {
    const char* name;
    std::array<std::uint8_t, 2> options;
    std::vector<int> commands;
};

class Jvp2xrReportOptionTest : public Jvp2xrReportTest,
                               public ::testing::WithParamInterface<OptionCase> {};

// Both option bytes decide what is sent. Against 0x1F, the added 0x20 in the first byte drops 191,
// 139 and the signatures, and the added 0x40 drops just the signatures. Without 0x08 (0x17)
// commands 137 and 142 go, unless 0x20 in the second byte brings them back.
TEST_P(Jvp2xrReportOptionTest, TheCommandRulesLeaveOutWhatTheDeviceDoesNotOffer) {
    StartDevice(GetParam().options);
    WithDevice([&] {
        ReadReportData();
        EXPECT_EQ(Commands(), GetParam().commands);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Options, Jvp2xrReportOptionTest,
    ::testing::Values(
        OptionCase{"DiagnosticsOption1", {0x3F, 0x00}, {200, 2, 141, 137, 142}},
        OptionCase{"DiagnosticsOption2", {0x5F, 0x00}, {200, 191, 139, 2, 141, 137, 142}},
        OptionCase{"NoExtendedCommands", {0x17, 0x00}, {200, 191, 139, 2, 141, 192, 192, 192}},
        OptionCase{"ExtendedBySecondByte",
                   {0x17, 0x20},
                   {200, 191, 139, 2, 141, 137, 142, 192, 192, 192}}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// The reads return quietly when offline: no request, no exception, and the records stay as
// WithDevice emptied them.
TEST_F(Jvp2xrReportTest, OfflineNothingIsSent) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        Jvp2xr().frameworkGlobals.Offline = 1;
        ReadReportData();
        // Put back straight after the reads, so the flag acts on them alone and the rest of the
        // run is online again.
        Jvp2xr().frameworkGlobals.Offline = 0;
        EXPECT_TRUE(Commands().empty());
        EXPECT_EQ(ReportSignatureRecords(), kv::appkit::ReportSignatures{});
    });
}

// One way for the saved signature's read to fail, and whether the line recovers in time for the
// next read.
struct FaultCase {
    const char* name;
    std::vector<Fault> faults;  // from the saved signature's 192 on
    bool currentRead;           // the current signature's 192 is answered
};

class Jvp2xrReportFaultTest : public Jvp2xrReportTest,
                              public ::testing::WithParamInterface<FaultCase> {};

// A signature the device did not give keeps the record it had: the signature variables still
// hold the curve read before, which must not pass for this one.
TEST_P(Jvp2xrReportFaultTest, ASignatureNotAnsweredKeepsItsRecord) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        // Recognizable old contents, 7 and 77, that no curve of the device has. An overwritten
        // record shows at once, whether it was filled with new, stale or empty values.
        kv::appkit::ReportSignatures before;
        before.saved.signature.fill(7);
        before.saved.lowerSpringRange = 77;
        before.current.signature.fill(7);
        ReportSignatureRecords() = before;
        // 200, 191, 139, 2, 141, 137, 142 and the baseline's 192 pass.
        std::vector<Fault> script(8, Fault{});
        script.insert(script.end(), GetParam().faults.begin(), GetParam().faults.end());
        m_line.ScriptFaults(0, script);
        ReadReportData();
        const kv::appkit::ReportSignatures& r = ReportSignatureRecords();
        EXPECT_EQ(r.baseline.lowerSpringRange, 2500);
        // Compares the whole record, so a partial update, such as new spring ranges with old
        // points, fails too.
        EXPECT_EQ(r.saved, before.saved);
        if (GetParam().currentRead) {
            EXPECT_EQ(r.current.signature.front(), 200);
            EXPECT_EQ(r.current.lowerSpringRange, 1000);
        } else {
            EXPECT_EQ(r.current, before.current);
        }
        // Holds even when the current signature was not answered: the selector does not depend on
        // the reads succeeding.
        EXPECT_EQ(Bound<std::uint8_t>("Curve"), 0);
    });
}

// Four faults are used up by the saved signature's request and its repeats, so the current
// signature is answered again. The 40 of LineGone outlast the attempts for both, and both records
// must keep their old values.
INSTANTIATE_TEST_SUITE_P(
    Faults, Jvp2xrReportFaultTest,
    ::testing::Values(
        FaultCase{"Lost", std::vector<Fault>(4, Fault{FaultKind::NoReply}), true},
        FaultCase{"Busy", std::vector<Fault>(4, Fault{FaultKind::Busy}), true},
        FaultCase{"WrongAddress", std::vector<Fault>(4, Fault{FaultKind::WrongAddress}), true},
        FaultCase{"Refused", std::vector<Fault>(4, Fault{FaultKind::ResponseCode, 2, 0}), true},
        FaultCase{"LineGone", std::vector<Fault>(40, Fault{FaultKind::NoReply}), false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A server call that fails in the middle of the reads ends them there and reaches the caller;
// the records not read keep what they held.
TEST_F(Jvp2xrReportTest, AServerThatGoesMidReadsEndsThemAndIsThrown) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        // Only the current record gets a mark. The baseline starts empty, so its 2500 afterwards
        // proves that it was read before the server went.
        kv::appkit::ReportSignatures before;
        before.current.signature.fill(7);
        ReportSignatureRecords() = before;
        {
            const ServerGone gone(*this, kSavedSignatureRequest);
            // Unlike an unanswered signature, which is skipped, a failing server call must not be
            // swallowed: callers rely on the exception to know that the data is incomplete.
            EXPECT_THROW(ReadReportData(), KvComError);
            EXPECT_TRUE(gone.Gone());
        }
        EXPECT_EQ(Commands(), kUpToTheSavedSignature) << "nothing after the saved signature";
        EXPECT_EQ(ReportSignatureRecords().baseline.lowerSpringRange, 2500);
        EXPECT_EQ(ReportSignatureRecords().current, before.current);
        // The reads show no message themselves; telling the user is left to the caller.
        EXPECT_EQ(m_notifier.Unexpected(), 0);
    });
}

// The device data file's save reads first: reads that broke off leave no file (it would carry
// values held from before as the device's), and the Monitor's command tells the failure.
TEST_F(Jvp2xrReportTest, ASaveWhoseReadsBreakOffWritesNothingAndTellsIt) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        const std::filesystem::path file = m_scratch.Root() / "valve.dp2";
        int chosen = 0;
        DataFileHooks hooks;
        // The real reads are plugged in, while the chooser below stands for the file dialog and
        // counts how often it is asked.
        hooks.readReportData = ReadReportData;
        hooks.chooser = [&](const kv::appkit::FileChoice&) {
            ++chosen;
            return std::optional(file.string());
        };
        const std::size_t before = m_notifier.Boxes().size();
        // Queued before the save runs, because the message box takes its answer from this queue.
        m_notifier.QueueAnswer(IDOK);  // the failure
        // Starts as true, so the false expected later can only come from RunGuarded.
        bool saved = true;
        {
            const ServerGone gone(*this, kSavedSignatureRequest);
            // SaveDeviceDataFile lets the exception through; RunGuarded turns it into a message
            // and a false result, as for a command in the Monitor.
            saved = kv::ui::RunGuarded("Monitor command", [&] { SaveDeviceDataFile(hooks); });
            EXPECT_TRUE(gone.Gone());
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(chosen, 0) << "no file is asked for after the reads broke off";
        EXPECT_EQ(Commands(), kUpToTheSavedSignature);
        const auto boxes = m_notifier.Boxes();
        // Must stop the test on a mismatch, since back() needs at least one box.
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_NE(boxes.back().text.find("no HART I/O server"), std::string::npos)
            << boxes.back().text;
    });
}

// The report tells reads that broke off once and goes on with the values held: the report is
// written and its program started.
TEST_F(Jvp2xrReportTest, TheReportTellsReadsThatBrokeOffAndGoesOn) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        const std::filesystem::path templ = m_scratch.Root() / "report.rtf";
        // The temporary stream closes at the end of the statement, so the template is complete on
        // disk before the report opens it.
        std::ofstream(templ, std::ios::binary) << "{\\rtf1 $$Tag}";
        SetSetting("Report", templ.string());
        SetSetting("Program", "/opt/word/word");
        int starts = 0;
        kv::appkit::ReportOptions options = Jvp2xrReportOptions(nullptr);
        // Replaces the start of a real process; the count tells whether the report got that far.
        options.start = [&](const std::vector<std::string>&) {
            ++starts;
            return kv::appkit::StartOutcome::Started;
        };
        const std::size_t before = m_notifier.Boxes().size();
        // Answers are taken in the order the boxes appear: the question about the path comes
        // before the reads, and the failure after it.
        m_notifier.QueueAnswer(IDNO);  // the report path's question
        m_notifier.QueueAnswer(IDOK);  // the failure
        {
            const ServerGone gone(*this, kSavedSignatureRequest);
            kv::appkit::CRtfReport report(options);
            // No exception leaves the report, in contrast to ReadReportData called directly; it
            // shows the failure and continues.
            report.CreateReport();
            EXPECT_TRUE(gone.Gone());
        }
        EXPECT_EQ(Commands(), kUpToTheSavedSignature);
        EXPECT_EQ(starts, 1);
        // The file lands in the private folder because TMPDIR points there. The tag came in when
        // connecting, so it is filled in although the reads broke off.
        EXPECT_EQ(ReadAll(m_temp / "temp.rtf"), "{\\rtf1 " + ReportDeviceTag() + "}");
        const auto boxes = m_notifier.Boxes();
        ASSERT_EQ(boxes.size(), before + 2);
        EXPECT_EQ(boxes[before].text, "Do you want to save or change the report path?");
        EXPECT_NE(boxes[before + 1].text.find("no HART I/O server"), std::string::npos)
            << boxes[before + 1].text;
    });
}

// The Monitor's Report: the question (No keeps the remembered path), the reads, the copy with
// the keywords, and the word processor started with the program and the report as arguments.
TEST_F(Jvp2xrReportTest, TheMonitorsReportWritesTheTemplateAndStartsTheProgram) {
    struct StartCase {
        const char* name;
        kv::appkit::StartOutcome outcome;
        const char* message;  // null: none
    };
    // The report is written in all three cases; the outcome only decides whether one further
    // message follows and which.
    const StartCase cases[] = {
        {"started", kv::appkit::StartOutcome::Started, nullptr},
        {"program missing", kv::appkit::StartOutcome::NotFound, "sRP1_2"},
        {"not runnable", kv::appkit::StartOutcome::NotExecutable, "sRP1_3"},
    };
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        const std::filesystem::path templ = m_scratch.Root() / "report.rtf";
        // Signature[0] is 1000 + 200 / 255 * 4000, about 4137 counts; at 250 counts per psi that
        // is 16.55, padded to seven characters. Together with the template's own space this makes
        // three spaces after the colon. CmdRev follows directly and gives the 3.
        std::ofstream(templ, std::ios::binary) << "{\\rtf1 $$Tag: $$Signature[0]$$CmdRev}";
        SetSetting("Report", templ.string());
        SetSetting("Program", "/opt/word/word");
        for (const StartCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Cleared for each case, so the first command seen below belongs to this report and
            // shows that the device was read again.
            ClearWire();
            // Boxes pile up over the cases, so later checks count from here.
            const std::size_t boxesBefore = m_notifier.Boxes().size();
            std::vector<std::vector<std::string>> started;
            kv::appkit::ReportOptions options = Jvp2xrReportOptions(nullptr);
            options.start = [&](const std::vector<std::string>& argv) {
                started.push_back(argv);
                return c.outcome;
            };
            m_notifier.QueueAnswer(IDNO);
            kv::appkit::CRtfReport report(options);
            report.CreateReport();
            const std::filesystem::path output = m_temp / "temp.rtf";
            ASSERT_EQ(started.size(), 1U);
            // Program and report path are two separate arguments, so no quoting is needed for a
            // path with spaces.
            EXPECT_EQ(started[0], (std::vector<std::string>{"/opt/word/word", output.string()}));
            EXPECT_EQ(Commands().front(), 200);
            // The current signature's first point: 200/255 of 1000..5000 counts, in psi.
            EXPECT_EQ(ReadAll(output), "{\\rtf1 " + ReportDeviceTag() + ":   16.55" + "3}");
            const auto boxes = m_notifier.Boxes();
            ASSERT_GE(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes[boxesBefore].text, "Do you want to save or change the report path?");
            if (c.message != nullptr) {
                ASSERT_EQ(boxes.size(), boxesBefore + 2);
                EXPECT_EQ(boxes.back().text, kv::rc::ProgramText(c.message));
            } else {
                EXPECT_EQ(boxes.size(), boxesBefore + 1);
            }
        }
    });
}

// The template is checked before anything else: no question about the path, no request to the
// device and no output file.
TEST_F(Jvp2xrReportTest, WithoutATemplateNothingIsReadWrittenOrStarted) {
    StartDevice({0x1F, 0x00});
    WithDevice([&] {
        SetSetting("Report", (m_scratch.Root() / "missing.rtf").string());
        int starts = 0;
        kv::appkit::ReportOptions options = Jvp2xrReportOptions(nullptr);
        options.start = [&](const std::vector<std::string>&) {
            ++starts;
            return kv::appkit::StartOutcome::Started;
        };
        kv::appkit::CRtfReport report(options);
        report.CreateReport();
        // The automatic report signals the failure by returning 0 and shows a message of its own,
        // which makes the second of the two boxes counted below.
        EXPECT_EQ(report.CreateAutoReport(), 0);
        EXPECT_EQ(starts, 0);
        EXPECT_TRUE(Commands().empty());
        // Not even an empty or partial temp.rtf may be left behind.
        EXPECT_TRUE(std::filesystem::is_empty(m_temp));
        const auto boxes = m_notifier.Boxes();
        // An absolute count, so it also shows that connecting raised no box.
        ASSERT_EQ(boxes.size(), 2U);
        EXPECT_EQ(boxes[0].text, kv::rc::ProgramText("sRP1_1"));
        EXPECT_EQ(boxes[0].caption, kProgramTitle);
    });
}

}  // namespace
}  // namespace kv::jvp2xr::report_test
