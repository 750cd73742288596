// Orlent JVP's Diagnostics page in the program's sheet on the simulated JVP through the real HART
// I/O server (pseudo-terminal, fast clock), one row per test radio: the standard signature, the
// step test, the positioner signature and the extended signature, each chosen and performed on
// the page, run on the program's own procedure runner (the Setup Progress dialog, ticked here as
// its timer would). The device records the test and the runner or the page reads it back; the
// page shows its results text, opens the Diagnostic Graph over the held curves and saves them as
// the test's record in a diagnostic data file. A picture of each graph is saved to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "RunnerDialogProbe.h"
#include "Screenshots.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "diagnostics/Jvp1DiagnosticsPage.h"
#include "dialogs/DialogBase.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "monitor/Jvp1MonitorPage.h"
#include "setup/SetupProgressDialog.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::diagnostics_online_test {
namespace {

namespace ak = kv::appkit;
using Kind = ak::DiagDataKind;

constexpr int kWaitMs = 20000;
constexpr int kPerform = 1127;
constexpr int kSave = 1128;
constexpr int kResults = 1003;
constexpr std::array<int, 3> kEntries{1031, 1032, 1033};
// The runner's ticks before a test counts as hung: the positioner signature of the table takes
// about 45 (20 steps of 0.05 mA each way).
constexpr int kMostTicks = 400;

constexpr int kCmdSetPoint = 155;
constexpr int kCmdReadAll = 3;
constexpr int kCmdDiagnosticMode = 152;

// The set points (155) the device heard before the runner took it back to Diagnostic mode
// (152), and at each Read All (3) among them the signal last set. A retry counts once.
struct RampSeen {
    int setPoints = 0;
    std::vector<float> signalsRead;
};

// What one test left: the commands the device saw, the ramp among them, the held curves and the
// Results text.
struct Seen {
    std::vector<int> sent;
    RampSeen ramp;
    ak::DiagCurveSet curves;
    std::string results;
};

// The ramp ends where the runner takes the device back to the mode it was in: after that the
// Monitor's poll, started again when the run ends, may read 3 before the test looks.
RampSeen RampOf(const std::vector<kv::hartsim::FrameLogEntry>& frames) {
    RampSeen ramp;
    std::optional<float> signal;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::vector<std::uint8_t>& bytes = frames[i].bytes;
        if (i > 0 && kv::pallas::test::SameRequest(bytes, frames[i - 1].bytes)) {
            continue;
        }
        const int command = kv::pallas::test::DecodeRequest(bytes).command;
        if (command == kCmdSetPoint) {
            const std::vector<std::uint8_t> data = kv::pallas::test::RequestData(bytes);
            signal = kv::hartsim::ByteReader(data).Float();
            ++ramp.setPoints;
        } else if (signal && command == kCmdDiagnosticMode) {
            break;
        } else if (signal && command == kCmdReadAll) {
            ramp.signalsRead.push_back(*signal);
        }
    }
    return ramp;
}

struct OnlineCase {
    const char* name;
    int radio;
    std::array<const char*, 3> entries;  // edits 1031..1033; none: hidden for this test
    const char* row;                     // the runner's row
    const char* done;                    // its completion text
    Kind kind;
    const char* record;  // the record line's label and number in the .dgn
    void (*check)(const Seen& seen);
};

int CountOf(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

std::string Joined(const std::vector<int>& commands) {
    std::string text;
    for (const int command : commands) {
        text += std::to_string(command) + " ";
    }
    return text;
}

void ExpectWithin(const std::vector<float>& values, float low, float high, const char* what) {
    ASSERT_FALSE(values.empty()) << what;
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    EXPECT_GE(*least, low) << what;
    EXPECT_LE(*most, high) << what;
}

void ExpectContains(const std::string& text, const char* part) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

// The model's signature (191, 192): 1.5 psi friction over the spring range 6..18 psi; nine
// pressures a stroke at 10 .. 90 %, read from the signature bytes, none from the data buffer.
// Both strokes rise with the position, the opening one above the closing one.
void CheckStandardSignature(const Seen& seen) {
    EXPECT_EQ(CountOf(seen.sent, 190), 1) << "the device's signature";
    EXPECT_EQ(CountOf(seen.sent, 192), 1) << "the signature read after the runner";
    EXPECT_GE(CountOf(seen.sent, 191), 1);
    EXPECT_EQ(CountOf(seen.sent, 252), 0);
    const std::vector<float> positions{10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(seen.curves.A2, positions);
    EXPECT_EQ(seen.curves.A4, positions);
    EXPECT_EQ(seen.curves.A1.size(), 9U);
    EXPECT_EQ(seen.curves.A3.size(), 9U);
    ExpectWithin(seen.curves.A1, 6.0F, 18.0F, "stroke 1 within the spring range");
    ExpectWithin(seen.curves.A3, 6.0F, 18.0F, "stroke 2 within the spring range");
    EXPECT_TRUE(std::is_sorted(seen.curves.A1.begin(), seen.curves.A1.end()));
    EXPECT_TRUE(std::is_sorted(seen.curves.A3.begin(), seen.curves.A3.end()));
    for (std::size_t i = 0; i < std::min(seen.curves.A1.size(), seen.curves.A3.size()); ++i) {
        EXPECT_GT(seen.curves.A1[i], seen.curves.A3[i]) << "friction at point " << i;
    }
    EXPECT_EQ(seen.results.rfind("Friction = 1.50 psi (12.5 %)", 0), 0U) << seen.results;
    ExpectContains(seen.results, "Lower Spring Range = 6.00 psi");
    ExpectContains(seen.results, "Upper Spring Range = 18.00 psi");
    ExpectContains(seen.results, "Response Time Open = 1.2 s");
    ExpectContains(seen.results, "Response Time Closed = 1.1 s");
}

// 6 s from 30 to 70 %: (10 x 6 - 1) div 12 + 1 = 5 blocks of 58 samples, and the set point's
// corners.
void CheckStep(const Seen& seen) {
    EXPECT_EQ(CountOf(seen.sent, 195), 1) << "the device's step";
    EXPECT_EQ(CountOf(seen.sent, 252), 5) << "the step's blocks";
    EXPECT_EQ(seen.curves.A4, (std::vector<float>{30.0F, 30.0F, 70.0F, 70.0F}));
    ASSERT_EQ(seen.curves.A1.size(), 58U) << "one step of 6 s, no way back";
    ExpectWithin(seen.curves.A2, 29.9F, 70.1F, "positions of the step");
    EXPECT_TRUE(std::is_sorted(seen.curves.A2.begin(), seen.curves.A2.end()));
    EXPECT_EQ(seen.results.rfind("Results for step:", 0), 0U) << seen.results;
    ExpectContains(seen.results, "T86 = ");
}

// 8 to 9 mA in 3 points: 0.05 mA a tick up and down again, Read All (3) at 8, 8.5 and 9 mA on
// the way up and on the way back; the positions (25 .. 31.25 % of the linear valve) follow the
// signal.
void CheckPositionerSignature(const Seen& seen) {
    EXPECT_GE(seen.ramp.setPoints, 40) << "a set point every 0.05 mA both ways";
    const std::vector<float> points{8.0F, 8.5F, 9.0F, 9.0F, 8.5F, 8.0F};
    ASSERT_EQ(seen.ramp.signalsRead.size(), points.size())
        << "a read at each point: " << Joined(seen.sent);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(seen.ramp.signalsRead[i], points[i], 0.001F) << "read " << i;
    }
    EXPECT_GE(CountOf(seen.sent, kCmdDiagnosticMode), 1) << "back in Diagnostic mode";
    EXPECT_EQ(CountOf(seen.sent, 252), 0);
    ASSERT_EQ(seen.curves.A1.size(), 3U);
    ASSERT_EQ(seen.curves.A3.size(), 3U);
    ExpectWithin(seen.curves.A1, 7.95F, 9.05F, "signals up");
    ExpectWithin(seen.curves.A3, 7.95F, 9.05F, "signals down");
    ExpectWithin(seen.curves.A2, 24.0F, 32.0F, "positions up");
    ExpectWithin(seen.curves.A4, 24.0F, 32.0F, "positions down");
    EXPECT_TRUE(std::is_sorted(seen.curves.A2.begin(), seen.curves.A2.end()));
    EXPECT_TRUE(std::is_sorted(seen.curves.A4.rbegin(), seen.curves.A4.rend()));
    EXPECT_EQ(seen.results, "") << "the positioner signature has no results text";
}

// Two runs of 20 .. 80 %, each 100 points (200 values over 18 blocks) from the data buffer:
// 1.5 psi of friction above the spring line 6..18 psi while opening, below it while closing.
void CheckExtendedSignature(const Seen& seen) {
    EXPECT_EQ(CountOf(seen.sent, 195), 2) << "the run out and the run back";
    EXPECT_EQ(CountOf(seen.sent, 252), 36) << "18 blocks a run";
    ASSERT_EQ(seen.curves.A1.size(), 100U);
    ASSERT_EQ(seen.curves.A3.size(), 100U);
    ExpectWithin(seen.curves.A2, 19.99F, 80.01F, "positions opening");
    ExpectWithin(seen.curves.A4, 19.99F, 80.01F, "positions closing");
    // The page's hysteresis puts the run back in rising order too.
    EXPECT_NEAR(seen.curves.A2.front(), 20.0F, 0.01F);
    EXPECT_NEAR(seen.curves.A4.front(), 20.0F, 0.01F);
    EXPECT_TRUE(std::is_sorted(seen.curves.A4.begin(), seen.curves.A4.end()));
    EXPECT_GT(seen.curves.A1[50], seen.curves.A3[50] + 2.5F) << "friction both ways";
    ExpectWithin(seen.curves.A1, 6.0F, 19.5F, "pressures opening");
    ExpectWithin(seen.curves.A3, 4.5F, 18.0F, "pressures closing");
    EXPECT_EQ(seen.results.rfind("Friction = 1.50 psi (12.5 %)", 0), 0U) << seen.results;
    ExpectContains(seen.results, "Lower Spring Range = 6.00 psi");
    ExpectContains(seen.results, "Upper Spring Range = 18.00 psi");
}

const OnlineCase kCases[] = {
    {.name = "standard_signature",
     .radio = 1030,
     .entries = {"4", nullptr, nullptr},
     .row = "Standard Actuator Signature",
     .done = "Std. Signature Complete",
     .kind = Kind::StandardSignature,
     .record = "SIG-C    4 ",
     .check = CheckStandardSignature},
    {.name = "step",
     .radio = 1041,
     .entries = {"30", "70", "6"},
     .row = "Step Response Test",
     .done = "Signature Complete",
     .kind = Kind::StepTest,
     .record = "STEP     0 ",
     .check = CheckStep},
    {.name = "positioner_signature",
     .radio = 1042,
     .entries = {"8", "9", "3"},
     .row = "Positioner Signature",
     .done = "Signature Complete",
     .kind = Kind::RampTest,
     .record = "SIG-POS  0 ",
     .check = CheckPositionerSignature},
    {.name = "extended_signature",
     .radio = 1043,
     .entries = {"20", "80", "4"},
     .row = "Extended Actuator Signature",
     .done = "Extended Signature Complete",
     .kind = Kind::ExtendedSignature,
     .record = "SIG-EXT  4 ",
     .check = CheckExtendedSignature},
};

void PrintTo(const OnlineCase& c, std::ostream* out) {
    *out << c.name;
}

// Answers the file dialog with the queued paths (none left: cancel).
class QueuedChooser final : public ak::DgnFileChooser {
public:
    std::deque<std::string> answers;
    std::optional<std::string> Choose(const ak::DgnDialogRequest& /*request*/) override {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class Jvp1DiagnosticsOnlineTest : public test::Jvp1LineWith<OnlineCase> {
protected:
    Jvp1DiagnosticsOnlineTest() { ak::ResetDiagnostics(); }
    ~Jvp1DiagnosticsOnlineTest() override {
        StopLine();
        ak::ResetDiagnostics();
        ResetJvp1();
    }

    // The sheet with every page on the line, the Diagnostics page active with its tests enabled.
    void RunSheet(const std::function<void(ak::MainSheet&, Jvp1DiagnosticsPage&)>& body) {
        RunStartup([&] {
            Jvp1Pages pages;
            InstallJvp1MonitorPage(pages);
            InstallJvp1Pages(pages);
            const std::unique_ptr<ak::MainSheet> sheet = CreateJvp1Sheet(pages);
            ASSERT_NE(sheet, nullptr);
            sheet->resize(1000, 640);
            sheet->Create();
            sheet->show();
            pages.Routines()->AddPages();
            auto* page = dynamic_cast<Jvp1DiagnosticsPage*>(pages.Page(Jvp1Page::Diagnostics));
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(sheet->SetActivePage(page));
            pages.Hooks().diagnostics->EnableControls(true);
            // The Monitor's poll has read the device's Diagnostic mode; then only the test talks
            // to the device.
            auto* monitor = dynamic_cast<Jvp1MonitorPage*>(pages.Page(Jvp1Page::Monitor));
            ASSERT_NE(monitor, nullptr);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return monitor->DisplayedMode() == kv::hartsim::JvpModel::kDiagnostic; },
                kWaitMs));
            monitor->Model().StopPollTimer();
            ASSERT_TRUE(page->Model().TestsAllowed());
            body(*sheet, *page);
        });
    }
    template <class W>
    static W* Control(QWidget& parent, int id) {
        W* widget = parent.findChild<W*>(kv::dialogs::ControlName(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // The Setup Progress dialog's run, ticked as its timer would on the fast clock; its rows as
    // they ended.
    void TickTheRunner() {
        m_modal.QueueResult(IDOK, [this](QDialog& dialog) {
            auto* progress = dynamic_cast<ak::SetupProgressDialog*>(&dialog);
            ASSERT_NE(progress, nullptr) << dialog.objectName().toStdString();
            EXPECT_TRUE(ak::test::RunnerDialogProbe(*progress, ak::test::SleepOnClock)
                            .TickUntil({}, kMostTicks));
            rows.assign(progress->Runner().Rows().begin(), progress->Runner().Rows().end());
        });
    }
    // The Diagnostic Graph over the held curves: slot 0's kind and points as drawn, and its
    // picture.
    void LookAtTheGraph(const OnlineCase& c) {
        m_modal.QueueResult(IDOK, [this, &c](QDialog& dialog) {
            auto* graph = dynamic_cast<ak::CDiagGraphDlg*>(&dialog);
            ASSERT_NE(graph, nullptr) << dialog.objectName().toStdString();
            ++graphs;
            EXPECT_EQ(graph->Model().Slot(0).kind, static_cast<int>(c.kind));
            const ak::DiagCurveSet& held = ak::Diagnostics().diagCurves;
            EXPECT_EQ(graph->Graph().CurvePointCount(0), static_cast<int>(held.A1.size()));
            EXPECT_EQ(graph->Graph().CurvePointCount(1), static_cast<int>(held.A3.size()));
            dialog.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0)
                            .save(kv::ui::test::ShotsDir() +
                                  QStringLiteral("/jvp-diagnostics-online-%1.png").arg(c.name)));
        });
    }
    // Save Signatures to File with only the current signature ticked.
    void SaveTheCurrentSignature() {
        m_modal.QueueResult(IDOK, [](QDialog& dialog) {
            Control<QCheckBox>(dialog, kSaveCurrentSignatureBox)->setChecked(true);
            Control<QPushButton>(dialog, IDOK)->click();
        });
    }

    kv::ui::ScriptedModalRunner m_modal;
    QueuedChooser chooser;
    std::vector<ak::SetupRow> rows;
    int graphs = 0;
};

TEST_P(Jvp1DiagnosticsOnlineTest, ATestFromThePageRunsOnTheDeviceAndIsSaved) {
    const OnlineCase& c = GetParam();
    kv::hartsim::JvpOptions options;
    options.mode = kv::hartsim::JvpModel::kDiagnostic;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunSheet([&](ak::MainSheet& /*sheet*/, Jvp1DiagnosticsPage& page) {
        page.Dialogs().SetChooser(&chooser);
        Control<QRadioButton>(page, c.radio)->click();
        for (std::size_t i = 0; i < kEntries.size(); ++i) {
            auto* edit = Control<QLineEdit>(page, kEntries[i]);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->isHidden(), c.entries[i] == nullptr) << kEntries[i];
            if (c.entries[i] != nullptr) {
                edit->setText(QString::fromLatin1(c.entries[i]));
            }
        }
        ASSERT_TRUE(Control<QPushButton>(page, kPerform)->isEnabled());
        ClearWire();
        TickTheRunner();
        LookAtTheGraph(c);
        m_notifier.QueueAnswer(IDOK);  // the question before the test
        Control<QPushButton>(page, kPerform)->click();

        ASSERT_GE(rows.size(), 2U) << "the program's runner ran the test";
        EXPECT_EQ(rows[0].name, c.row);
        EXPECT_EQ(rows[0].status, "Finished");
        EXPECT_EQ(rows[1].status, c.done) << "the runner's last line";
        EXPECT_EQ(graphs, 1) << "the graph over the result";
        EXPECT_EQ(page.Model().DataKind(), c.kind);
        const Seen seen{Commands(), RampOf(RecordedRequests()), ak::Diagnostics().diagCurves,
                        Control<QPlainTextEdit>(page, kResults)->toPlainText().toStdString()};
        c.check(seen);

        const std::filesystem::path path = m_scratch.Root() / "valve.dgn";
        chooser.answers.push_back(path.string());
        if (c.kind == Kind::StandardSignature) {
            SaveTheCurrentSignature();
        }
        ASSERT_FALSE(Control<QPushButton>(page, kSave)->isHidden());
        Control<QPushButton>(page, kSave)->click();
        const std::vector<std::string> lines = Lines(ReadAll(path));
        ASSERT_EQ(lines.size(), 6U) << "the header, one record line and its four series";
        EXPECT_EQ(lines[0].rfind("JVP1.0  JVP DATA", 0), 0U) << lines[0];
        EXPECT_EQ(lines[1].rfind(c.record, 0), 0U) << lines[1];
        const std::array<std::size_t, 4> sizes{seen.curves.A1.size(), seen.curves.A2.size(),
                                               seen.curves.A3.size(), seen.curves.A4.size()};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(static_cast<std::size_t>(
                          std::count(lines[2 + i].begin(), lines[2 + i].end(), '\t')),
                      sizes[i])
                << "series " << i + 1;
        }
        EXPECT_EQ(m_modal.Unexpected(), 0);
    });
    EXPECT_EQ(BoxTexts().size(), 1U) << "only the question before the test";
    for (const std::string& box : BoxTexts()) {
        EXPECT_EQ(box.find(kv::appkit::kDiagRunnerNotAvailable), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(FourTests, Jvp1DiagnosticsOnlineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::jvp::diagnostics_online_test
