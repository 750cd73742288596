// The program's diagnostic data files as the Diagnostics page saves them, on the simulated
// positioner through the real HART I/O server (fast clock), files in a scratch folder: a new
// file's header and record, appending, the files it refuses, the default name, the fields of
// each record kind with the supply pressure in the data's unit, the three signatures in order
// (192 with the curve, "Speed" kept; offline the restored records), a noisy or vanished line
// during the reads, files that cannot be written, and every record read back by the picker.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "DiagPageTestSupport.h"
#include "FileSizeLimit.h"
#include "Jvp2xrDiagFixture.h"
#include "Jvp2xrMonitorFixture.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/Jvp2xrDiagDevice.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagFile.h"
#include "diagnostics/PickDiagDataModel.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"

namespace kv::jvp2xr::diag_file_test {

namespace ak = kv::appkit;
namespace fs = std::filesystem;
using kv::hartcmds::StringPrintf;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;

constexpr int kPsi = 6;
constexpr int kBar = 7;

// The test time of every run: 3 May 2026, 9:05.
std::tm TestTime() {
    std::tm at{};
    at.tm_year = 126;
    at.tm_mon = 4;
    at.tm_mday = 3;
    at.tm_hour = 9;
    at.tm_min = 5;
    return at;
}
constexpr const char* kTestTimeText = " 5/ 3/2026  9: 5";

// 18 signature counts from `first` on in steps of `step`.
std::vector<std::uint8_t> Counts(int first, int step) {
    std::vector<std::uint8_t> counts;
    for (int i = 0; i < 18; ++i) {
        counts.push_back(static_cast<std::uint8_t>(first + step * i));
    }
    return counts;
}

ak::SignatureBytes CountsArray(const std::vector<std::uint8_t>& counts) {
    ak::SignatureBytes bytes{};
    std::copy_n(counts.begin(), bytes.size(), bytes.begin());
    return bytes;
}

// A field as the record holds it: the value, then blanks to 10 characters.
std::string Field(const std::string& value) {
    return value + std::string(10 - value.size(), ' ');
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The record header lines of a file, in order.
std::vector<std::string> RecordLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = text.find("\r\n");
    while (at != std::string::npos && at + 2 < text.size()) {
        const std::size_t end = text.find("\r\n", at + 2);
        const std::string line = text.substr(at + 2, end - at - 2);
        if (!line.empty() && line[0] == 'S') {
            lines.push_back(line);
        }
        at = end;
    }
    return lines;
}

// The program's device with the page's blocking flags answered clear: which of the program's
// flags stand for them is the Diagnostics page's business, not the file's.
class PageDevice final : public ak::DiagDevice {
public:
    std::vector<std::uint8_t> Bytes(const char* name) override {
        if (std::strcmp(name, "ConfigFlagsArray") == 0) {
            return {0, 0};
        }
        return m_own.Bytes(name);
    }
    double Number(const char* name) override { return m_own.Number(name); }
    std::string Text(const char* name) override { return m_own.Text(name); }
    void SetNumber(const char* name, double value) override { m_own.SetNumber(name, value); }
    int Send(int command) override { return m_own.Send(command); }

private:
    Jvp2xrDiagDevice m_own;
};

// The save dialog answers the path set and keeps what it was asked.
class RecordingChooser final : public ak::DgnFileChooser {
public:
    std::optional<std::string> path;
    std::vector<ak::DgnDialogRequest> requests;
    std::optional<std::string> Choose(const ak::DgnDialogRequest& request) override {
        requests.push_back(request);
        return path;
    }
};

class PageDialogs final : public ak::diag_test::FakePageDialogs {
public:
    RecordingChooser recording;
    ak::DgnFileChooser& DataFileChooser() override { return recording; }
};

class Jvp2xrDiagFileLine : public test::Jvp2xrMonitorLine {
protected:
    Jvp2xrDiagFileLine() {
        ResetJvp2xr();
        ak::ResetDiagnostics();
        ReportSignatureRecords() = {};
        fs::create_directories(Folder());
    }
    ~Jvp2xrDiagFileLine() override {
        ak::ResetDiagnostics();
        ReportSignatureRecords() = {};
    }

    fs::path Folder() const { return m_scratch.Root() / "dgn"; }
    fs::path File(const std::string& name) const { return Folder() / name; }

    // The Monitor connected to the simulated positioner, then `body` with the Diagnostics page
    // saving with the program's options, the wire cleared.
    void WithPage(const std::function<void(ak::DiagnosticsPageModel&)>& body) {
        StartLine();
        Device([](kv::hartsim::Jvp2XrModel& d) {
            d.SetSignature(0, Counts(10, 10), 1000, 4000, 16);
            d.SetSignature(1, Counts(20, 5), 1500, 3500, 24);
            d.SetSignature(2, Counts(200, -10), 500, 4500, 32);
            d.Table().SetNumber("ResponseOpen", 35);
            d.Table().SetNumber("ResponseClosed", 41);
            d.Table().SetFloat("Friction", 2.25F);
            d.Table().SetFloat("LowerSpringRange", 5.5F);
            d.Table().SetFloat("UpperSpringRange", 17.75F);
        });
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog()) << testing::PrintToString(Told());
            SetBound<std::uint16_t>("Damping", 0);
            SetBound<float>("TV", 40.0F);
            SetBound<std::uint8_t>("PresUnits", kPsi);
            ak::DiagnosticsPageModel page(m_device, m_runner, m_dialogs);
            page.SetDataFileOptions(Jvp2xrDataFileOptions());
            page.SetClock(TestTime);
            page.OnSetActive();
            ClearWire();
            body(page);
        });
    }

    void RunStep(ak::DiagnosticsPageModel& page) {
        page.ChooseTest(ak::DiagTestChoice::StepTest);
        page.SetEntry(ak::DiagEntry::First, 40);
        page.SetEntry(ak::DiagEntry::Second, 60);
        page.SetEntry(ak::DiagEntry::Third, 10);
        page.SetEntry(ak::DiagEntry::StepSize, 5);
        page.SetEntry(ak::DiagEntry::SampleRate, 10);
        m_notifier.QueueAnswer(IDOK);
        page.OnPerformDiag();
        ASSERT_EQ(page.DataKind(), ak::DiagDataKind::StepTest);
    }
    void RunRamp(ak::DiagnosticsPageModel& page) {
        page.ChooseTest(ak::DiagTestChoice::RampTest);
        m_notifier.QueueAnswer(IDOK);
        page.OnPerformDiag();
        ASSERT_EQ(page.DataKind(), ak::DiagDataKind::RampTest);
    }
    void RunSignature(ak::DiagnosticsPageModel& page) {
        page.ChooseTest(ak::DiagTestChoice::StandardSignature);
        m_notifier.QueueAnswer(IDOK);
        page.OnPerformDiag();
        ASSERT_EQ(page.DataKind(), ak::DiagDataKind::StandardSignature);
    }
    // Saves into `path`; the signatures chosen when the data is a signature.
    void Save(ak::DiagnosticsPageModel& page, const fs::path& path,
              ak::SignatureSaveChoice signatures = {true, true, true}) {
        m_dialogs.recording.path = path.string();
        m_dialogs.signatures = signatures;
        page.OnSaveDiagnosticData();
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // The curve byte of each 192 request, a retry counted once.
    std::vector<int> CurvesAsked() {
        std::vector<int> curves;
        const auto frames = Frames();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (kv::pallas::test::DecodeRequest(frames[i]).command == 192 &&
                (i == 0 || !kv::pallas::test::SameRequest(frames[i], frames[i - 1]))) {
                const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(frames[i]);
                curves.push_back(data.empty() ? -1 : data.front());
            }
        }
        return curves;
    }
    // The common fields of a record (columns 25-74) for the program's device now.
    static std::string CommonFields(const std::string& speed, const std::string& supply,
                                    int units) {
        return Field(StringPrintf(" %5d", Jvp2xr().firmwareNumber)) + Field(speed) + Field(supply) +
               Field(StringPrintf("%2d", units)) + Field("1");
    }
    // Offline work as the program takes it up: the server reads nothing from the device. Going
    // offline leaves the diagnostics' context as it was (a save brings it up to date itself);
    // back online, the page's next test runs online again.
    static void SetOffline(bool offline) {
        KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        ASSERT_TRUE(server);
        ASSERT_EQ(server->SetOfflineMode(offline ? 1 : 0), S_OK);
        Jvp2xr().frameworkGlobals.Offline = offline ? 1 : 0;
        if (!offline) {
            SyncDiagnosticsContext();
        }
    }
    static std::string Tag() { return Jvp2xr().parameters.Text("Tag"); }
    static long DeviceId() { return static_cast<long>(Jvp2xr().boundValues.DeviceID); }

    PageDevice m_device;
    ak::diag_test::FakeRunner m_runner;
    PageDialogs m_dialogs;
};

// A new file: the 50-character header with the tag and the whole device id, then the record
// (header line and the four rows of the test); a second save appends only its record.
TEST_F(Jvp2xrDiagFileLine, NewFileThenAppendedRecord) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        RunStep(page);
        ClearWire();
        const std::size_t boxes = Told().size();
        const fs::path path = File("valve.dgn");
        Save(page, path);
        const std::string first = ReadFile(path);
        ASSERT_GT(first.size(), ak::kDgnHeaderLength);
        const std::string header = first.substr(0, ak::kDgnHeaderLength);
        ASSERT_GT(DeviceId(), 255) << "the whole id, not its first byte";
        EXPECT_EQ(header.substr(0, 32), "JVP2.1  JVP DATA" + StringPrintf("%8s", Tag().c_str()) +
                                            StringPrintf("%8ld", DeviceId()));
        EXPECT_EQ(header.substr(48), "\r\n");
        const std::string record = std::string("STEP     ") + kTestTimeText +
                                   CommonFields("0.000", "40.00", kPsi) +
                                   "40.00     60.00     10.00       10      5.00    \r\n" +
                                   ak::FormatCurveColumns(m_runner.measured);
        EXPECT_EQ(first.substr(ak::kDgnHeaderLength), record);
        EXPECT_EQ(ak::Diagnostics().dgnFileKind, ak::DgnFileKind::Jvp21);
        EXPECT_TRUE(Commands().empty()) << "a step record asks the device nothing";

        Save(page, path);
        EXPECT_EQ(ReadFile(path), first + record);
        EXPECT_EQ(Told().size(), boxes) << "nothing to tell";
    });
}

// The dialog proposes the tag without its trailing blanks, the characters a file name cannot
// hold made "_", and the whole device id; it starts in the folder of the last file, which the
// choice is kept under [DIR2XR] DGN2XR.
TEST_F(Jvp2xrDiagFileLine, DefaultNameAndFolder) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        std::memcpy(BoundBytes("Tag"), "FV/101  ", 9);
        RunStep(page);
        Save(page, File("first.dgn"));
        Save(page, File("second.dgn"));
        ASSERT_EQ(m_dialogs.recording.requests.size(), 2U);
        const ak::DgnDialogRequest& request = m_dialogs.recording.requests[1];
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.defaultName, "FV_101" + StringPrintf("%8ld", DeviceId()));
        EXPECT_EQ(request.defaultName, Jvp2xrDefaultDgnName("FV/101  ", DeviceId()));
        EXPECT_EQ(request.folder, Folder().string());
        EXPECT_EQ(request.defaultExtension, "dgn");
        EXPECT_EQ(kv::platform::GetPrivateProfileString("DIR2XR", "DGN2XR", "",
                                                        kv::devframework::GetSettingsPath()),
                  File("second.dgn").string());
        EXPECT_EQ(ReadFile(File("second.dgn")).substr(16, 8), "FV/101  ") << "the tag as bound";
    });
}

// Files it may not append to: another program's generation, another device's, a file another
// program holds, a folder. Each is told and keeps what it held.
TEST_F(Jvp2xrDiagFileLine, RefusedFilesKeepWhatTheyHeld) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        RunStep(page);
        const std::string tag = StringPrintf("%8s", Tag().c_str());
        const std::string id = StringPrintf("%8ld", DeviceId());
        struct Case {
            const char* name;
            std::string content;
            bool held;
            std::string told;
        };
        const std::vector<Case> cases{
            {"JVP2 program's file", "JVP2.0  JVP DATA" + tag + id + " 3/ 4/2026  9: 7\r\n", false,
             std::string(kv::rc::ProgramText("sAP6"))},
            {"another device", "JVP2.1  JVP DATA   OTHER" + id + " 3/ 4/2026  9: 7\r\n", false,
             std::string(kv::rc::ProgramText("sAP8"))},
            {"held by another program", "JVP2.1  JVP DATA" + tag + id + " 3/ 4/2026  9: 7\r\n",
             true, "The file could not be opened or created (cause 11)."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const fs::path path = File("refused.dgn");
            WriteFile(path, c.content);
            const int other = ::open(path.c_str(), O_RDWR);
            ASSERT_GE(other, 0);
            if (c.held) {
                ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
            }
            const std::size_t boxes = Told().size();
            Save(page, path);
            ::close(other);
            ASSERT_EQ(Told().size(), boxes + 1);
            EXPECT_EQ(Told().back(), c.told);
            EXPECT_EQ(ReadFile(path), c.content) << "nothing written";
        }
        const std::size_t boxes = Told().size();
        Save(page, Folder());
        ASSERT_EQ(Told().size(), boxes + 1);
        EXPECT_EQ(Told().back(), "The file could not be opened or created (cause 5).");
    });
}

// A record that cannot be written whole (the process's file size limit stops it half way) is
// told and taken back: the file keeps its earlier records exactly.
TEST_F(Jvp2xrDiagFileLine, ARecordThatCannotBeWrittenLeavesTheFileAsItWas) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        RunStep(page);
        const fs::path path = File("full.dgn");
        Save(page, path);
        const std::string before = ReadFile(path);
        ak::diag_test::WithFileSizeLimit(before.size() + 40, [&] { Save(page, path); });
        EXPECT_EQ(ReadFile(path), before);
        ASSERT_FALSE(Told().empty());
        EXPECT_EQ(Told().back(), ak::DgnWriteFailureText(EFBIG));
    });
}

// The supply pressure and unit of each record kind: step and ramp records carry TV in the
// data's unit (converted from the device's unit online, as read offline); signature records TV
// and the device's unit.
TEST_F(Jvp2xrDiagFileLine, SupplyPressureInTheDataUnit) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        struct Case {
            const char* name;
            std::function<void(ak::DiagnosticsPageModel&)> run;
            bool offline;
            const char* supply;
            int units;
        };
        const auto step = [this](ak::DiagnosticsPageModel& p) { RunStep(p); };
        const auto ramp = [this](ak::DiagnosticsPageModel& p) { RunRamp(p); };
        const auto signature = [this](ak::DiagnosticsPageModel& p) { RunSignature(p); };
        // The data was taken in bar; the device shows psi when it is saved.
        const std::vector<Case> cases{
            {"step online", step, false, "2.76", kBar},
            {"ramp online", ramp, false, "2.76", kBar},
            {"step offline", step, true, "40.00", kBar},
            {"signature", signature, false, "40.00", kPsi},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SetBound<std::uint8_t>("PresUnits", kBar);
            c.run(page);
            SetBound<std::uint8_t>("PresUnits", kPsi);
            SetBound<float>("TV", 40.0F);
            SetOffline(c.offline);
            const fs::path path = File(std::string(c.name) + ".dgn");
            Save(page, path, {true, false, false});
            SetOffline(false);
            const std::vector<std::string> lines = RecordLines(ReadFile(path));
            ASSERT_EQ(lines.size(), 1U);
            EXPECT_EQ(lines[0].substr(45, 10), Field(c.supply));
            EXPECT_EQ(lines[0].substr(55, 10), Field(StringPrintf("%2d", c.units)));
        }
    });
}

// A test refused by its checks, or whose run was cancelled, after the result: the record of the
// result keeps the run's parameters, speed and time, and its rows.
TEST_F(Jvp2xrDiagFileLine, ATestNotRunKeepsTheRecordOfTheResult) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        const auto later = [] {
            std::tm at = TestTime();
            at.tm_mday = 4;
            return at;
        };
        const auto attempts =
            [&](std::initializer_list<std::pair<ak::DiagEntry, float>> refused,
                std::initializer_list<std::pair<ak::DiagEntry, float>> cancelled) {
                page.SetClock(later);
                for (const auto& [entry, value] : refused) {
                    page.SetEntry(entry, value);
                }
                page.OnPerformDiag();
                for (const auto& [entry, value] : cancelled) {
                    page.SetEntry(entry, value);
                }
                m_runner.answer = false;
                m_notifier.QueueAnswer(IDOK);
                page.OnPerformDiag();
                m_runner.answer = true;
                page.SetClock(TestTime);
            };
        struct Case {
            const char* name;
            std::function<void()> run;
            std::function<void()> attempt;
            ak::SignatureSaveChoice signatures;
        };
        const std::vector<Case> cases{
            {"step",
             [&] { RunStep(page); },
             [&] {
                 attempts({{ak::DiagEntry::StepSize, 25.0F}}, {{ak::DiagEntry::First, 20.0F},
                                                               {ak::DiagEntry::Second, 80.0F},
                                                               {ak::DiagEntry::Third, 5.0F},
                                                               {ak::DiagEntry::StepSize, 10.0F},
                                                               {ak::DiagEntry::SampleRate, 2.0F}});
             },
             {}},
            {"ramp",
             [&] { RunRamp(page); },
             [&] {
                 attempts({{ak::DiagEntry::First, 3.7F}}, {{ak::DiagEntry::First, 6.0F},
                                                           {ak::DiagEntry::Second, 18.0F},
                                                           {ak::DiagEntry::Third, 50.0F}});
             },
             {}},
            {"signature",
             [&] { RunSignature(page); },
             [&] {
                 attempts({{ak::DiagEntry::First, 0.9F}}, {{ak::DiagEntry::First, 2.0F}});
             },
             {true, false, false}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.run();
            const fs::path taken = File(std::string(c.name) + "-taken.dgn");
            Save(page, taken, c.signatures);
            const std::size_t runs = m_runner.runs.size();
            c.attempt();
            ASSERT_EQ(m_runner.runs.size(), runs + 1) << "the second attempt reached the runner";
            const fs::path after = File(std::string(c.name) + "-after.dgn");
            Save(page, after, c.signatures);
            const std::string first = ReadFile(taken);
            const std::string second = ReadFile(after);
            ASSERT_GT(first.size(), ak::kDgnHeaderLength);
            EXPECT_EQ(second.substr(ak::kDgnHeaderLength), first.substr(ak::kDgnHeaderLength));
        }
    });
}

// All three signatures: SIG-C from the page's curves, then 'Last' and the baseline each read
// with 192 (curve 1, then 2) with the program's speed kept; each record carries the speed x 0.25
// and the result values the device gave.
TEST_F(Jvp2xrDiagFileLine, ThreeSignaturesInOrder) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        RunSignature(page);
        const ak::DiagCurveSet current = ak::Diagnostics().diagCurves;
        const std::uint8_t speed = BoundByte("Speed");
        ClearWire();
        const fs::path path = File("signatures.dgn");
        Save(page, path);
        EXPECT_EQ(CurvesAsked(), (std::vector<int>{1, 2}));
        EXPECT_EQ(Commands(), (std::vector<int>{192, 192}));
        EXPECT_EQ(BoundByte("Speed"), speed);

        const std::string text = ReadFile(path);
        const std::vector<std::string> lines = RecordLines(text);
        ASSERT_EQ(lines.size(), 3U) << text;
        const std::string speedText = StringPrintf("%3.3f", speed * 0.25);
        const std::string results =
            Field("  3.5") + Field("  4.1") + Field(" 2.25") + Field(" 5.50") + "17.75   ";
        const char* kinds[] = {"SIG-C   ", "SIG-S   ", "SIG-F   "};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(kinds[i]);
            EXPECT_EQ(lines[i], kinds[i] + std::string(" ") + kTestTimeText +
                                    CommonFields(speedText, "40.00", kPsi) + results);
        }
        // The rows: the page's curves, then the stored curves at the device's spring range.
        const float slope = Monitor().pressureSlope;
        const ak::DiagCurveSet saved =
            ak::SignatureCurves(CountsArray(Counts(20, 5)), 1500 * slope, 3500 * slope);
        const ak::DiagCurveSet baseline =
            ak::SignatureCurves(CountsArray(Counts(200, -10)), 500 * slope, 4500 * slope);
        const std::string rows[] = {ak::FormatCurveColumns(current), ak::FormatCurveColumns(saved),
                                    ak::FormatCurveColumns(baseline)};
        std::size_t at = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            at = text.find(lines[i], at) + lines[i].size() + 2;
            EXPECT_EQ(text.substr(at, rows[i].size()), rows[i]) << kinds[i];
        }
    });
}

// Offline the stored signatures are the device data file's restored records: 'Last' the saved
// record, the baseline the baseline record; nothing goes to the device.
TEST_F(Jvp2xrDiagFileLine, OfflineSignaturesFromTheRestoredRecords) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        RunSignature(page);
        SignatureSummary saved;
        const std::vector<std::uint8_t> savedCounts = Counts(1, 3);
        std::copy(savedCounts.begin(), savedCounts.end(), saved.signature.begin());
        saved.lowerSpringRange = 1000;
        saved.upperSpringRange = 2000;
        SignatureSummary baseline = saved;
        const std::vector<std::uint8_t> baselineCounts = Counts(100, 2);
        std::copy(baselineCounts.begin(), baselineCounts.end(), baseline.signature.begin());
        baseline.lowerSpringRange = -500;
        ReportSignatureRecords().saved = saved;
        ReportSignatureRecords().baseline = baseline;
        SetOffline(true);
        ClearWire();
        const fs::path path = File("offline.dgn");
        Save(page, path, {false, true, true});
        SetOffline(false);
        EXPECT_TRUE(Commands().empty());
        const float slope = Monitor().pressureSlope;
        const std::string text = ReadFile(path);
        const std::string savedRows = ak::FormatCurveColumns(
            ak::SignatureCurves(CountsArray(savedCounts), 1000 * slope, 2000 * slope));
        const std::string baselineRows = ak::FormatCurveColumns(
            ak::SignatureCurves(CountsArray(baselineCounts), -500 * slope, 2000 * slope));
        const std::size_t sigS = text.find("\r\nSIG-S   ");
        const std::size_t sigF = text.find("\r\nSIG-F   ");
        ASSERT_NE(sigS, std::string::npos) << text;
        ASSERT_NE(sigF, std::string::npos) << text;
        EXPECT_LT(sigS, sigF);
        EXPECT_EQ(text.find("\r\nSIG-C   "), std::string::npos);
        EXPECT_NE(text.find(savedRows, sigS), std::string::npos);
        EXPECT_EQ(text.find(savedRows, sigF), std::string::npos);
        EXPECT_NE(text.find(baselineRows, sigF), std::string::npos);
    });
}

// Replies lost, late, from the wrong address or busy while 'Last' is read: what the server's
// retries carry is written; a read that got no answer leaves its record out (never the curves
// read before) and says so; the program's speed stays either way.
TEST_F(Jvp2xrDiagFileLine, NoisyOrVanishedLineDuringTheReads) {
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        bool answered;
    };
    const std::vector<Case> cases{
        {"lost once", {Fault{FaultKind::NoReply}}, true},
        {"wrong address", {Fault{FaultKind::WrongAddress}}, true},
        {"busy once", {Fault{FaultKind::Busy}}, true},
        // The last case on a live line, and late by more than the server's tries can take on
        // a loaded machine: the device answers the same request once the delay has passed, so
        // a case after it on the line would get the held answer.
        {"late", {kv::hartsim::kTooLateReply}, false},
        {"line gone", {}, false},
    };
    WithPage([&](ak::DiagnosticsPageModel& page) {
        RunSignature(page);
        const std::uint8_t speed = BoundByte("Speed");
        const float slope = Monitor().pressureSlope;
        const std::string savedRows = ak::FormatCurveColumns(
            ak::SignatureCurves(CountsArray(Counts(20, 5)), 1500 * slope, 3500 * slope));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const fs::path path = File(std::string(c.name) + ".dgn");
            const std::size_t boxes = Told().size();
            if (c.faults.empty()) {
                LoseLine();  // the last case: the line stays gone
            }
            m_line.ScriptFaults(0, c.faults);
            Save(page, path, {false, true, false});
            m_line.ScriptFaults(0, {});
            EXPECT_EQ(BoundByte("Speed"), speed);
            const std::string text = ReadFile(path);
            if (c.answered) {
                EXPECT_EQ(RecordLines(text).size(), 1U) << text;
                EXPECT_NE(text.find(savedRows), std::string::npos) << text;
                EXPECT_EQ(Told().size(), boxes);
            } else {
                EXPECT_EQ(text.size(), ak::kDgnHeaderLength) << "no record from old curves";
                ASSERT_GT(Told().size(), boxes);
                EXPECT_EQ(Told().back(),
                          "The saved ('Last') signature could not be read from the "
                          "device;\r\nits record was not written to the file.");
            }
        }
    });
}

// Every record the page writes reads back through the program's picker with the values it was
// written with.
TEST_F(Jvp2xrDiagFileLine, EveryRecordReadsBackThroughThePicker) {
    WithPage([&](ak::DiagnosticsPageModel& page) {
        const fs::path path = File("all.dgn");
        RunStep(page);
        const ak::DiagCurveSet step = ak::Diagnostics().diagCurves;
        Save(page, path);
        RunRamp(page);
        const ak::DiagCurveSet ramp = ak::Diagnostics().diagCurves;
        Save(page, path);
        RunSignature(page);
        const ak::DiagCurveSet current = ak::Diagnostics().diagCurves;
        Save(page, path);
        const float slope = Monitor().pressureSlope;
        const ak::DiagCurveSet saved =
            ak::SignatureCurves(CountsArray(Counts(20, 5)), 1500 * slope, 3500 * slope);
        const ak::DiagCurveSet baseline =
            ak::SignatureCurves(CountsArray(Counts(200, -10)), 500 * slope, 4500 * slope);

        ak::DgnFile file;
        std::string chosen;
        std::string fileTag;
        RecordingChooser chooser;
        chooser.path = path.string();
        ASSERT_EQ(ak::OpenDiagnosticDataFile(file, false, chooser, chosen, fileTag, "", 0,
                                             Jvp2xrDgnGeneration()),
                  1);
        ak::PickDiagDataModel picker("SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP", fileTag,
                                     ak::Diagnostics().dgnFileKind, PickOptions(true));
        ASSERT_TRUE(picker.Build(file));
        ASSERT_EQ(picker.Rows().size(), 5U);
        struct Want {
            const char* kind;
            const ak::DiagCurveSet& curves;
            int units;
        };
        const Want wants[] = {{"STEP", step, kPsi},
                              {"SIG-POS", ramp, kPsi},
                              {"SIG-C", current, kPsi},
                              {"SIG-S", saved, kPsi},
                              {"SIG-F", baseline, kPsi}};
        const auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i], want[i], 0.006F) << i;
            }
        };
        for (int row = 0; row < 5; ++row) {
            const Want& want = wants[row];
            SCOPED_TRACE(want.kind);
            ak::PickDiagDataModel one("SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP", fileTag,
                                      ak::Diagnostics().dgnFileKind, PickOptions(false));
            one.Build(ReadFile(path).substr(ak::kDgnHeaderCheckLength));
            ASSERT_TRUE(one.Choose({row}));
            const ak::DgnRecord& record = one.Chosen().front();
            EXPECT_EQ(record.recordKind, want.kind);
            EXPECT_EQ(ak::DgnRecordDate(record), kTestTimeText);
            EXPECT_EQ(record.firmwareVersion, Jvp2xr().firmwareNumber);
            EXPECT_FLOAT_EQ(record.supplyPressure, 40.0F);
            EXPECT_EQ(record.pressureUnits, want.units);
            EXPECT_EQ(record.doubleActing, 1);
            near(record.curves.A1, want.curves.A1);
            near(record.curves.A2, want.curves.A2);
            near(record.curves.A3, want.curves.A3);
            near(record.curves.A4, want.curves.A4);
            if (record.recordKind == "STEP") {
                EXPECT_FLOAT_EQ(record.start, 40.0F);
                EXPECT_FLOAT_EQ(record.end, 60.0F);
            }
            if (record.dataKind == ak::DiagDataKind::StandardSignature) {
                EXPECT_FLOAT_EQ(record.signatureValues[0], 3.5F);
                EXPECT_FLOAT_EQ(record.signatureValues[1], 4.1F);
                EXPECT_FLOAT_EQ(record.signatureValues[2], 2.25F);
                EXPECT_FLOAT_EQ(record.signatureValues[3], 5.5F);
                EXPECT_FLOAT_EQ(record.signatureValues[4], 17.75F);
            }
        }
    });
}

// Reading: a "JVP2.1" file is the newest generation (4), a file of any other layout the older
// one (3), whose records the readers take by the older columns.
class Jvp2xrDiagFileReading : public test::Jvp2xrDiagScratch {};

TEST_F(Jvp2xrDiagFileReading, AnyOtherLayoutIsTheOlderGeneration) {
    struct Case {
        const char* versionTag;
        ak::DgnFileKind kind;
    };
    const Case cases[] = {{"JVP2.1  ", ak::DgnFileKind::Jvp21},
                          {"JVP2.0  ", ak::DgnFileKind::Jvp2A0},
                          {"JVP1.0  ", ak::DgnFileKind::Jvp2A0},
                          {"WLQ1.0  ", ak::DgnFileKind::Jvp2A0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionTag);
        const fs::path path = Scratch("read.dgn");
        WriteFile(path, std::string(c.versionTag) + "JVP DATA  FV-101   51201 3/ 4/2026  9: 7\r\n");
        ak::DgnFile file;
        std::string chosen;
        std::string fileTag;
        RecordingChooser chooser;
        chooser.path = path.string();
        ASSERT_EQ(ak::OpenDiagnosticDataFile(file, false, chooser, chosen, fileTag, "", 0,
                                             Jvp2xrDgnGeneration()),
                  1);
        EXPECT_EQ(ak::Diagnostics().dgnFileKind, c.kind);
        EXPECT_EQ(fileTag, "  FV-101") << "columns 16-23 without trailing blanks";
        ASSERT_EQ(chooser.requests.size(), 1U);
        EXPECT_EQ(chooser.requests[0].defaultName, "") << "no name when reading";
    }
}

}  // namespace kv::jvp2xr::diag_file_test
