// A program's Diagnostic Graph set up through the shared pieces: its own chooser, information and
// result dialogs built behind the graph's interface (the shared result dialog where it has none),
// its record picking carried over, and the later programs' graph options with the report printer
// given the model, the graph and the report mode.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "diagnostics/CChooseSigCurveDlg.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CDiagInfoDlg.h"
#include "diagnostics/CDiagResultDlg.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/GraphDialogWindows.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit::program_graph_setup_test {

// What the program's dialogs saw when they were built.
struct Built {
    // Counters rather than flags, so a dialog built twice, or built when it should not be, shows
    // up.
    int choosers = 0;
    int infos = 0;
    int results = 0;
    std::function<void(int)> chooserHelp;
    bool chooserServices = false;
    DiagDataKind resultKind = DiagDataKind::None;
    std::vector<float> resultValues;
};

// One record for the whole program: the graph's setup creates the dialogs from their types, so a
// test has no instance to ask and no way to pass a recorder in.
Built& Seen() {
    static Built built;
    return built;
}

// Notes what the setup passes to a chooser. The base is built before the body runs, so moving
// showHelp into the record is its last use here.
class ProgramChooser final : public CChooseSigCurveDlg {
public:
    ProgramChooser(QWidget* parent, std::function<void(int)> showHelp,
                   std::optional<SigRecordSetServices> services)
        : CChooseSigCurveDlg(parent, showHelp, services) {
        ++Seen().choosers;
        Seen().chooserHelp = std::move(showHelp);
        // has_value() is tested first, as services may be absent.
        Seen().chooserServices = services.has_value() && services->device != nullptr;
    }
};

// Only the count matters; the text comes from the shared base.
class ProgramInfo final : public CDiagInfoDlg {
public:
    explicit ProgramInfo(QWidget* parent) : CDiagInfoDlg(parent) { ++Seen().infos; }
};

// Passes everything on to the shared dialog and notes the kind and the second result, the one
// RampAnalysis() fills.
class ProgramResult final : public CDiagResultDlg {
public:
    ProgramResult(DiagDataKind kind, std::vector<float> result1, std::vector<float> result2,
                  std::vector<float> result3, QWidget* parent)
        : CDiagResultDlg(kind, result1, result2, result3, parent) {
        ++Seen().results;
        Seen().resultKind = kind;
        Seen().resultValues = result2;
    }
};

class ProgramGraphSetupTest : public ::testing::Test {
protected:
    // The record outlives each test. Clearing it resets the counters and drops a stored help
    // callback that refers to a local of the test before.
    void SetUp() override { Seen() = {}; }

    // A ramp test's analysis with values in the first selected curve only.
    static DiagAnalysis RampAnalysis() {
        DiagAnalysis analysis;
        analysis.kind = static_cast<int>(DiagDataKind::RampTest);
        // Index 1 arrives as the result dialog's second list; the other results stay as
        // DiagAnalysis creates them.
        analysis.results[1] = {1, 0.5F, 0.75F, 2, 1, 1.5F};
        return analysis;
    }

    diag_test::FakeDiagDevice m_device;  // holds no values
    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
};

// Follows each dialog type from the template arguments to the call that builds it: ChooseCurve
// makes the chooser, InfoCsv the information dialog and ResultCsv the result dialog.
TEST_F(ProgramGraphSetupTest, ProgramsDialogsStandBehindTheGraph) {
    PickDiagDataOptions pick;
    pick.title = "Pick a record";
    SigRecordSetOptions records;
    records.legend = true;
    GraphDialogSetup setup =
        ProgramGraphDialogSetup<ProgramChooser, ProgramInfo, ProgramResult>(pick, records);
    EXPECT_STREQ(setup.pickOptions.title, "Pick a record");
    EXPECT_TRUE(setup.reportRecordOptions.legend);
    std::vector<int> helpAsked;
    // Must be set before the setup is moved into the dialogs below.
    setup.showHelp = [&helpAsked](int context) { helpAsked.push_back(context); };
    GraphDialogWindows dialogs(nullptr, m_device, std::move(setup));

    // The scripted cancel ends the chooser's modal run, so ChooseCurve builds it and returns no
    // choice.
    m_runner.QueueResult(IDCANCEL);
    EXPECT_FALSE(dialogs.ChooseCurve(true));
    ASSERT_EQ(Seen().choosers, 1);
    EXPECT_TRUE(Seen().chooserServices);
    // Stops the test here if the callback is empty, since calling an empty std::function throws.
    ASSERT_TRUE(Seen().chooserHelp);
    // Calling the callback the chooser received must reach the one in the setup, with the context
    // number intact.
    Seen().chooserHelp(91);
    EXPECT_EQ(helpAsked, std::vector<int>{91});

    DiagInfoColumns columns;
    // The friction of 1.234 is written with two decimals, so the CSV line reads 1.23.
    columns[0] = DiagInfoColumn{2, 1.3F, 2.5F, 1.234F, 3, 15, 40};
    EXPECT_NE(dialogs.InfoCsv("psi", columns).find("Friction,1.23,psi"), std::string::npos);
    EXPECT_EQ(Seen().infos, 1);

    const std::string csv = dialogs.ResultCsv(RampAnalysis());
    // The empty cell belongs to the first result, which has no values; 1.000 is the first value of
    // the second.
    EXPECT_NE(csv.find("Hyst+DB,Max(%),,1.000,"), std::string::npos);
    EXPECT_EQ(Seen().results, 1);
    EXPECT_EQ(Seen().resultKind, DiagDataKind::RampTest);
    EXPECT_EQ(Seen().resultValues, (std::vector<float>{1, 0.5F, 0.75F, 2, 1, 1.5F}));

    // A graph without a result: none built.
    DiagAnalysis none;
    // No result kind applies, so the text is empty and the count of result dialogs stays at 1.
    none.kind = -1;
    EXPECT_EQ(dialogs.ResultCsv(none), "");
    EXPECT_EQ(Seen().results, 1);
}

// With two template arguments makeResult stays empty, and ResultCsv falls back to the shared
// dialog. The CSV cell is the same, while the record shows that ProgramResult was not built.
TEST_F(ProgramGraphSetupTest, WithoutAResultDialogTheSharedOneShowsTheResults) {
    GraphDialogSetup setup = ProgramGraphDialogSetup<ProgramChooser, ProgramInfo>({}, {});
    EXPECT_FALSE(setup.makeResult);
    GraphDialogWindows dialogs(nullptr, m_device, std::move(setup));
    EXPECT_NE(dialogs.ResultCsv(RampAnalysis()).find("Hyst+DB,Max(%),,1.000,"), std::string::npos);
    EXPECT_EQ(Seen().results, 0);
}

TEST_F(ProgramGraphSetupTest, LaterProgramsGraphOptions) {
    struct Case {
        bool autoReport;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        // Adds the case's value to failure messages, as both passes run the same checks.
        SCOPED_TRACE(c.autoReport);
        DiagGraphModel* printedModel = nullptr;
        DiagGraphWidget* printedGraph = nullptr;
        // Optional, so that a printer that was not called differs from one called with false.
        std::optional<bool> printedReportMode;
        // The two numbers are the print and run report button ids, in that order.
        const DiagGraphOptions options = ProgramDiagGraphOptions(
            {1181, 1182}, c.autoReport,
            [&](DiagGraphModel& model, DiagGraphWidget& graph, bool autoReport) {
                printedModel = &model;
                printedGraph = &graph;
                printedReportMode = autoReport;
            });
        ASSERT_TRUE(options.exportPath);
        EXPECT_EQ(options.exportPath(), kv::platform::TempFolder() / "Temp.csv");
        EXPECT_TRUE(options.open);
        EXPECT_EQ(options.printReportId, 1181);
        EXPECT_EQ(options.runReportId, 1182);
        EXPECT_EQ(options.autoReport, c.autoReport);
        EXPECT_TRUE(options.modelOptions.curvesOnlyExport);
        EXPECT_TRUE(options.modelOptions.reportNameFromLegend);
        EXPECT_FALSE(options.modelOptions.actuatorKindFromDevice);
        EXPECT_EQ(options.helpContext, 0);

        GraphDialogWindows dialogs(nullptr, m_device);
        DiagGraphWidget graph;
        DiagGraphModel model(m_device, graph, dialogs);
        ASSERT_TRUE(options.printReport);
        // The caller passes only the model and the graph; the report mode was bound when the
        // options were made.
        options.printReport(model, graph);
        EXPECT_EQ(printedModel, &model);
        EXPECT_EQ(printedGraph, &graph);
        EXPECT_EQ(printedReportMode, c.autoReport);
    }

    // An empty printer stays empty rather than being wrapped in a callable, so a caller can still
    // test whether there is one.
    EXPECT_FALSE(ProgramDiagGraphOptions({1264, 1265}, false, {}).printReport);
}

}  // namespace kv::appkit::program_graph_setup_test
