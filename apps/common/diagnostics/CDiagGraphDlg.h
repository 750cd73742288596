#pragma once
// The Diagnostic Graph dialog (dialog 149, "Diagnostic Graph"): the graph widget beside the
// slot legends, the view window edits and the commands (Select Curve, Show Data Points,
// Show Diagnostic Info, Capture to Clipboard, Export to Excel, the later graphs' Print Report
// and hidden Run Report, Close). Its decisions live in DiagGraphModel; the opener sets the
// current result's slot through Model() before Open(). In automatic-report mode the dialog
// runs Run Report by itself 50 ms after it opens and closes with OK. F1 opens the help context
// of the options, or no help when they name none. UI thread only.

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphSurface.h"
#include "dialogs/DialogBase.h"
#include "settings/DesktopOpen.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kv::ui {
class LabelControl;
}

namespace kv::appkit {

class DiagDevice;
class DiagGraphWidget;
struct DiagGraphRequest;

// What differs between the programs that open the graph.
struct DiagGraphOptions {
    // The export file ("temp.csv" in the program folder by default).
    std::function<std::filesystem::path()> exportPath;
    kv::devframework::OpenFunction open = kv::devframework::OpenWithDesktop;
    // F1 opens this context through showHelp and is handled here either way (never passed on
    // to the parent window); 0 or no showHelp: F1 does nothing.
    int helpContext = 0;
    std::function<void(int context)> showHelp = {};
    // A graph its opener draws itself (the transmitter's sweep): no slot legends, record choice,
    // information or export; `draw` puts the curves on the graph and gives the window it then
    // shows, and the title label carries `title`.
    std::function<GraphWindow(DiagGraphSurface&)> draw = {};
    std::string title = {};
    DiagGraphModelOptions modelOptions = {};
    // The later graphs' report buttons ("Print &Report", the hidden "&Run Report"); 0: none.
    int printReportId = 0;
    int runReportId = 0;
    // Makes the report of the curves shown (Print Report, and the end of Run Report); the
    // button stays disabled while it runs.
    std::function<void(DiagGraphModel& model, DiagGraphWidget& graph)> printReport = {};
    // Automatic-report mode: the commands are disabled, and 50 ms after set-up Run Report runs
    // and the dialog closes with OK.
    bool autoReport = false;
};

class CDiagGraphDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int kDialogId = 149;

    CDiagGraphDlg(QWidget* parent, DiagDevice& device, DiagGraphDialogs& dialogs,
                  DiagGraphOptions options = {});
    ~CDiagGraphDlg() override;

    DiagGraphModel& Model() { return *m_model; }
    DiagGraphWidget& Graph() { return *m_graph; }

    // Initialises the graph from the slots and runs the dialog modally. When the initialisation
    // fails (a device value too short) the error is shown once and the dialog does not open:
    // IDCANCEL.
    int Open();
    // The initialisation alone (the window tests show the dialog without running it).
    bool Initialise();

    void OnSelectCurve(int slot);
    void OnKillFocusRange();
    void OnShowDataPoints();
    void OnShowDiagnosticInfo();
    void OnExportToExcel();
    void OnPrintReport();
    // The records of a diagnostic data file into the slots, then Print Report; nothing when the
    // user cancels the file or the records.
    void OnRunReport();
    // Timer 100 of automatic-report mode.
    void OnTimer(int timerId);

    static constexpr int kReportTimer = 100;
    static constexpr auto kReportDelay = std::chrono::milliseconds{50};
    // The report timer (tests fire it through OnTimer).
    const QTimer& ReportTimer() const { return *m_reportTimer; }

protected:
    void OnInitDialog() override;

private:
    QWidget* BuildSide();
    QWidget* BuildLegend();
    QWidget* BuildWindowEdits();
    void BuildReportButtons(QWidget* side, QVBoxLayout* column);
    void StartAutoReport();
    void ShowWindow();
    void ShowSlotLabels();
    void ShowInfoButton();
    void ShowSlots();

    DiagGraphOptions m_options;
    DiagGraphWidget* m_graph = nullptr;
    std::unique_ptr<DiagGraphModel> m_model;
    kv::ui::LabelControl* m_tagLabel = nullptr;
    std::array<kv::ui::LabelControl*, 2> m_slotLabels{};
    std::array<QLineEdit*, 4> m_windowEdits{};  // X Low, X High, Y Low, Y High
    QCheckBox* m_showPoints = nullptr;
    QWidget* m_legend = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_captureButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    std::array<QPushButton*, 2> m_selectButtons{};
    QPushButton* m_printButton = nullptr;
    QPushButton* m_runButton = nullptr;
    QTimer* m_reportTimer = nullptr;
    QPushButton* m_infoButton = nullptr;
    QLabel* m_infoText = nullptr;
};

// Opens the graph modally for what the Diagnostics page asks: the current result's kind, date,
// units, titles and the record values it knows. IDCANCEL when the graph could not open.
int OpenDiagGraph(QWidget* parent, DiagDevice& device, DiagGraphDialogs& dialogs,
                  const DiagGraphRequest& request, DiagGraphOptions options = {});

}  // namespace kv::appkit
