// Orlent JVP's Diagnostics page offscreen in the program's sheet over the recording server, with
// a fake test runner: the four radios with the JVP's captions, each test chosen and run from the
// page with its entries and result, the Results box, the buttons that a result shows, the Tools
// menu with the JVP's items, and a picture of the page to look at.

#include "diagnostics/Jvp1DiagnosticsPage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "diagnostics/DiagnosticsState.h"
#include "dialogs/DialogBase.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::diagnostics_page_test {
namespace {

namespace ak = kv::appkit;

// Fills the curves as a test would: a step of 40 -> 60 % for the step test, two strokes for the
// signatures.
class FilledRunner final : public Jvp1DiagRunner {
public:
    // Tasks in the order they were run. The test compares the whole list at its end, so a test
    // started twice or not at all shows up there.
    std::vector<ak::DiagTestTask> tasks;
    // Sends nothing to a device: the curves are made up from the task alone, and the run always
    // reports success.
    bool Run(const ak::DiagTestRequest& request) override {
        tasks.push_back(request.task);
        ak::DiagCurveSet curves;
        const bool step = request.task == ak::DiagTestTask::StepResponse;
        // 101 samples, so t runs from 0 to 10 in steps of 0.1, and for a signature i itself serves
        // as the position from 0 to 100 %.
        for (int i = 0; i <= 100; ++i) {
            const float t = static_cast<float>(i) * 0.1F;
            curves.A1.push_back(step ? t : 6.0F + 0.12F * static_cast<float>(i) + 1.0F);
            // The step stays at 40 up to t = 0.9 and reads 60.5 from t = 1.0 on. Against the set
            // point of 60 that is 0.5 too far on a step of 20, or 2.5 % overshoot.
            curves.A2.push_back(step ? (t < 1.0F ? 40.0F : 60.5F) : static_cast<float>(i));
            curves.A3.push_back(step ? t : 6.0F + 0.12F * static_cast<float>(i) - 1.0F);
            curves.A4.push_back(step ? (t < 0.1F ? 40.0F : 60.0F) : static_cast<float>(i));
        }
        // For a step, the set point is held as its four corners, not as samples, so the values the
        // loop put into A3 and A4 are replaced here.
        if (step) {
            curves.A3 = {0.0F, 0.1F, 0.1F, 10.0F};
            curves.A4 = {40.0F, 40.0F, 60.0F, 60.0F};
        }
        // The result is handed over through the shared diagnostics state, since the return value
        // carries no curves.
        ak::Diagnostics().diagCurves = curves;
        return true;
    }
};

class Jvp1DiagnosticsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come first because the bound values and the diagnostics state are global:
        // what an earlier test left there would otherwise show on the page.
        ResetJvp1();
        ak::ResetDiagnostics();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp1().launch.userLevel = 9;
        Jvp1().sheetCaption = "Orlent JVP - ";
        *BoundBytes("Mode") = 7;
        SetBoundValue<std::uint8_t>("PresUnits", 6);
        // The text exactly fills the 8 bytes with its trailing blanks, and the terminating zero is
        // not copied. The two texts below are copied by their length in the same way.
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "FEED WATER VALVE", 16);
        std::memcpy(BoundBytes("Message"), "JVP ON THE BOILER FEED LINE", 27);
        SetBoundValue<std::uint32_t>("AssyNumber", 4711);
        const std::uint8_t date[3] = {14, 12, 126};
        std::memcpy(BoundBytes("Date"), date, sizeof date);
        // This is the number expected in edit 1012 when the test begins.
        SetBoundValue<std::uint32_t>("Travel1", 123456);
        SetBoundValue<std::uint32_t>("Cycles1", 789);
        // Deliberately distinct from the 1.00 that the runner's curves give, so a result taken
        // from the curves can be told from this bound value.
        SetBoundValue("Friction", 1.5F);
        SetBoundValue("LowerSpringRange", 6.0F);
        SetBoundValue("UpperSpringRange", 18.0F);
        // Two strokes of nine bytes each: the first nine rise from 20 to 220, the last nine fall
        // from 230 to 30.
        const std::uint8_t signature[18] = {20,  45,  70,  95,  120, 145, 170, 195, 220,
                                            230, 205, 180, 155, 130, 105, 80,  55,  30};
        std::memcpy(BoundBytes("SignatureIn"), signature, sizeof signature);
        m_pages = std::make_unique<Jvp1Pages>();
        InstallJvp1Pages(*m_pages);
        m_sheet = CreateJvp1Sheet(*m_pages, [](int) {});
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(1000, 600);
        m_sheet->Create();
        m_sheet->show();
        m_pages->Routines()->AddPages();
        QCoreApplication::processEvents();
        m_page = dynamic_cast<Jvp1DiagnosticsPage*>(m_pages->Page(Jvp1Page::Diagnostics));
        ASSERT_NE(m_page, nullptr);
        // The page gets only the address of the runner, so the runner must outlive the page's use
        // of it. It has to be set before the first Perform.
        m_page->Host().SetRunner(&m_runner);
        // The graph of a result is counted, not shown.
        m_page->Dialogs().SetGraph([this](const ak::DiagGraphRequest&, bool) { ++m_graphs; });
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
        m_pages->Hooks().diagnostics->EnableControls(true);
        QCoreApplication::processEvents();
    }
    // The sheet and the pages go before the other members are destroyed: m_runner is declared
    // after them and would otherwise die first, while the page still holds its address. The server
    // is taken out of the process before m_server lets go of it.
    void TearDown() override {
        m_sheet.reset();
        m_pages.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        ak::ResetDiagnostics();
        // Qt keeps deleteLater() requests until control returns to an event loop, and a test body
        // has none. Sending them here destroys such widgets before the globals are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetJvp1();
    }

    void Shot(const char* name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            kv::ui::test::Render(*m_sheet, 1.0)
                .save(kv::ui::test::ShotsDir() + QStringLiteral("/") + QString::fromUtf8(name)));
    }
    template <class W>
    W* Control(int id) const {
        // An id without a widget of type W fails the test with its number and gives null. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        W* widget = m_page->findChild<W*>(kv::dialogs::ControlName(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    // "Perform Diag." with the question before the test answered OK.
    void Perform() {
        // The answer must be queued before the click, as click() runs the whole test, question
        // included, before it returns.
        m_notifier.QueueAnswer(IDOK);
        Control<QPushButton>(1127)->click();
    }
    // Builds the menu afresh for the active page and flattens it to text: a separator becomes "-",
    // and a disabled item gets " (grey)" after its caption, so order and state are checked in one
    // comparison.
    std::vector<std::string> ToolsItems() {
        QMenu menu;
        m_pages->BuildToolsMenu(m_sheet->GetActivePage(), menu);
        std::vector<std::string> items;
        for (QAction* action : menu.actions()) {
            items.push_back(action->isSeparator() ? std::string("-")
                                                  : action->text().toStdString() +
                                                        (action->isEnabled() ? "" : " (grey)"));
        }
        return items;
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    std::unique_ptr<Jvp1Pages> m_pages;
    std::unique_ptr<ak::MainSheet> m_sheet;
    // Borrowed from m_pages, not owned; not to be used after TearDown.
    Jvp1DiagnosticsPage* m_page = nullptr;
    FilledRunner m_runner;
    // Raised by the graph callback set in SetUp, once for each graph the page asks for.
    int m_graphs = 0;
};

// The tests run one after another on the same page without a reset between them, so each choice of
// a radio must also replace the entries and results of the test before.
TEST_F(Jvp1DiagnosticsPageTest, TheFourTestsRunFromThePageAndShowTheirResults) {
    EXPECT_EQ(Control<QRadioButton>(1030)->text(), QStringLiteral("Std. Actuator Sig."));
    EXPECT_EQ(Control<QRadioButton>(1041)->text(), QStringLiteral("Step Test"));
    EXPECT_EQ(Control<QRadioButton>(1042)->text(), QStringLiteral("Positioner Sig."));
    EXPECT_FALSE(Control<QRadioButton>(1043)->isHidden());
    EXPECT_TRUE(Control<QRadioButton>(1044)->isHidden());
    EXPECT_TRUE(Control<QPushButton>(1128)->isHidden()) << "no data to save yet";
    EXPECT_EQ(Control<QLineEdit>(1012)->text(), QStringLiteral("123456"));

    // The step test: three entries, no step size, no direction.
    Control<QRadioButton>(1041)->click();
    // These entries are filled in by choosing the radio; the test types none itself.
    EXPECT_EQ(Control<QLineEdit>(1031)->text(), QStringLiteral("40"));
    EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("10"));
    EXPECT_TRUE(Control<QLineEdit>(1034)->isHidden());
    Perform();
    const QString results = Control<QPlainTextEdit>(1003)->toPlainText();
    EXPECT_NE(results.indexOf("T86 = 1.0 sec."), -1) << results.toStdString();
    EXPECT_NE(results.indexOf("Overshoot = 2.5 %"), -1) << results.toStdString();
    EXPECT_FALSE(Control<QPushButton>(1128)->isHidden());
    Shot("jvp-diagnostics.png");

    Control<QRadioButton>(1043)->click();
    EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("4"));
    Perform();
    EXPECT_NE(Control<QPlainTextEdit>(1003)->toPlainText().indexOf("Friction = 1.00"), -1)
        << Control<QPlainTextEdit>(1003)->toPlainText().toStdString();

    Control<QRadioButton>(1030)->click();
    EXPECT_TRUE(Control<QLineEdit>(1032)->isHidden());
    Perform();
    Control<QRadioButton>(1042)->click();
    Perform();
    // The order of the clicks above, which differs from that of the radios: step, extended,
    // standard, positioner.
    EXPECT_EQ(m_runner.tasks,
              (std::vector<ak::DiagTestTask>{
                  ak::DiagTestTask::StepResponse, ak::DiagTestTask::ExtendedSignature,
                  ak::DiagTestTask::StandardSignature, ak::DiagTestTask::RampTest}));
    EXPECT_EQ(m_graphs, 4) << "every result in the graph";
    // Taken while the positioner signature is the last result; the two items that store the
    // current signature are grey in that state.
    EXPECT_EQ(ToolsItems(),
              (std::vector<std::string>{
                  "View Diagnostic Graph", "Save Diagnostic Data", "Diagnostic Report", "-",
                  "Save Current Sig. as Saved (grey)", "Save Current Sig. as Factory (grey)", "-",
                  "Report Setup", "Report", "-", "Reset Continuous Diagnostics", "-",
                  "Detach Trend", "Help"}));
}

}  // namespace
}  // namespace kv::jvp::diagnostics_page_test
