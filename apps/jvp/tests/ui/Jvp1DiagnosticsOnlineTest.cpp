// Orlent JVP's Diagnostics page in the program's sheet on the simulated JVP through the real HART
// I/O server (pseudo-terminal, fast clock): a step test chosen and performed on the page runs on
// the program's own procedure runner (the Setup Progress dialog, ticked here as its timer
// would), the device records the step and the runner reads it back from the data buffer; the
// page shows its evaluation, opens the Diagnostic Graph over it and saves it as a STEP record in
// a diagnostic data file. A picture of the page after the test is saved to look at.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Jvp1LineFixture.h"
#include "Screenshots.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagnosticsPage.h"
#include "dialogs/DialogBase.h"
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

constexpr int kWaitMs = 20000;
constexpr int kPerform = 1127;
constexpr int kSave = 1128;
constexpr int kStepRadio = 1041;
constexpr int kStart = 1031;
constexpr int kEnd = 1032;
constexpr int kTime = 1033;
constexpr int kResults = 1003;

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

int CountOf(const std::vector<int>& commands, int command) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Jvp1DiagnosticsOnlineTest : public test::Jvp1LineOn<> {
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
    static W* Control(QWidget& page, int id) {
        W* widget = page.findChild<W*>(kv::dialogs::ControlName(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // The Setup Progress dialog's run, ticked as its timer would on the fast clock; its rows as
    // they ended.
    void TickTheRunner() {
        m_modal.QueueResult(IDOK, [this](QDialog& dialog) {
            auto* progress = dynamic_cast<ak::SetupProgressDialog*>(&dialog);
            ASSERT_NE(progress, nullptr) << dialog.objectName().toStdString();
            for (int tick = 0; tick < 400 && !progress->Runner().Finished(); ++tick) {
                kv::platform::Sleep(std::chrono::seconds(1));
                progress->Runner().OnTimer();
                progress->ShowRows();
            }
            rows.assign(progress->Runner().Rows().begin(), progress->Runner().Rows().end());
        });
    }

    kv::ui::ScriptedModalRunner m_modal;
    QueuedChooser chooser;
    std::vector<ak::SetupRow> rows;
};

TEST_F(Jvp1DiagnosticsOnlineTest, AStepTestFromThePageRunsOnTheDeviceAndIsSaved) {
    kv::hartsim::JvpOptions options;
    options.mode = kv::hartsim::JvpModel::kDiagnostic;
    ASSERT_NO_FATAL_FAILURE(StartLine(options));
    RunSheet([&](ak::MainSheet& sheet, Jvp1DiagnosticsPage& page) {
        std::vector<ak::DiagGraphRequest> graphs;
        page.Dialogs().SetGraph(
            [&](const ak::DiagGraphRequest& request, bool) { graphs.push_back(request); });
        page.Dialogs().SetChooser(&chooser);
        Control<QRadioButton>(page, kStepRadio)->click();
        Control<QLineEdit>(page, kStart)->setText(QStringLiteral("30"));
        Control<QLineEdit>(page, kEnd)->setText(QStringLiteral("70"));
        Control<QLineEdit>(page, kTime)->setText(QStringLiteral("6"));
        ASSERT_TRUE(Control<QPushButton>(page, kPerform)->isEnabled());
        ClearWire();
        TickTheRunner();
        m_notifier.QueueAnswer(IDOK);  // the question before the test
        Control<QPushButton>(page, kPerform)->click();

        ASSERT_FALSE(rows.empty()) << "the program's runner ran the test";
        EXPECT_EQ(rows[0].name, "Step Response Test");
        EXPECT_EQ(rows[0].status, "Finished");
        const std::vector<int> sent = Commands();
        EXPECT_GE(CountOf(sent, 195), 1) << "the device's step";
        EXPECT_EQ(CountOf(sent, 252), 5) << "the step's blocks, (10 x 6 - 1) div 12 + 1";
        const ak::DiagCurveSet& curves = ak::Diagnostics().diagCurves;
        EXPECT_EQ(curves.A4, (std::vector<float>{30.0F, 30.0F, 70.0F, 70.0F}));
        EXPECT_EQ(curves.A1.size(), 58U) << "one step of 6 s, no way back";

        const QString results = Control<QPlainTextEdit>(page, kResults)->toPlainText();
        EXPECT_TRUE(results.startsWith(QStringLiteral("Results for step:")))
            << results.toStdString();
        EXPECT_NE(results.indexOf(QStringLiteral("T86 = ")), -1) << results.toStdString();
        ASSERT_EQ(graphs.size(), 1U) << "the graph over the step";
        EXPECT_EQ(graphs[0].kind, static_cast<int>(ak::DiagDataKind::StepTest));

        const std::filesystem::path path = m_scratch.Root() / "valve.dgn";
        chooser.answers.push_back(path.string());
        ASSERT_FALSE(Control<QPushButton>(page, kSave)->isHidden());
        Control<QPushButton>(page, kSave)->click();
        const std::string file = ReadAll(path);
        EXPECT_EQ(file.rfind("JVP1.0  JVP DATA", 0), 0U) << file.substr(0, 60);
        EXPECT_NE(file.find("\r\nSTEP "), std::string::npos) << file.substr(0, 200);

        QCoreApplication::processEvents();
        EXPECT_TRUE(kv::ui::test::Render(sheet, 1.0)
                        .save(kv::ui::test::ShotsDir() +
                              QStringLiteral("/jvp-diagnostics-online-step.png")));
        EXPECT_EQ(m_modal.Unexpected(), 0);
    });
    for (const std::string& box : BoxTexts()) {
        EXPECT_EQ(box.find(kv::appkit::kDiagRunnerNotAvailable), std::string::npos);
    }
}

}  // namespace
}  // namespace kv::jvp::diagnostics_online_test
