/*
 * Builds the graph window's controls and turns their signals into calls on the model, which is
 * given the graph widget to draw on. The constructor only lays out and connects; the opener then
 * fills slot 0 through Model(), Open() initialises the model, and OnInitDialog copies the model's
 * state into the controls. Once a new curve or set of report records is in the slots, ShowSlots
 * reads that state back, so the texts follow the model. With `draw` set, the opener's function
 * supplies the curves and the window in place of the model's own initialisation.
 */
#include "diagnostics/CDiagGraphDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "diagnostics/CurveExport.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagGraphWidget.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "ui/ClipboardCapture.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"
#include "ui/WaitCursor.h"

namespace kv::appkit {

namespace {

constexpr int kTagLabel = 1009;
// Two entries each, for slots 1 and 2, so slot n uses entry n - 1. Slot 0, the current result, has
// a fixed caption and no Select Curve button.
constexpr std::array<int, 2> kSlotLabelIds{1010, 1012};
constexpr std::array<int, 2> kSelectIds{1162, 1163};
// X Low, X High, Y Low, Y High.
constexpr std::array<int, 4> kWindowEditIds{1021, 1022, 1019, 1020};
// Same order as kWindowEditIds. BuildWindowEdits, ShowWindow and OnKillFocusRange all rely on it
// by index, so a change of order has to be made in each of them.
constexpr std::array<const char*, 4> kWindowEditLabels{"X Low", "X High", "Y Low", "Y High"};
constexpr std::array<int, 3> kLegendIds{1155, 1156, 1157};
constexpr int kShowPoints = 1197;
constexpr int kInfoButton = 1214;
constexpr int kInfoText = 1262;
constexpr int kCapture = 1178;
constexpr int kExport = 1260;
constexpr int kCurrentLegend = 1161;
constexpr int kLegendSwatch = 14;
constexpr int kSideWidth = 250;  // the slot captions and the info line read whole

// Six significant digits hide the noise of widening a float: 0.1f shows as "0.1", not 0.100000001.
// Larger values lose digits, 1234567 showing as "1.23457e+06", and OnKillFocusRange reads back
// this rounded text.
QString EditNumber(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

}  // namespace

// The graph is created before the model, which takes a reference to it. On destruction the order
// is reversed: m_model goes with the members, while the graph, a child widget, is deleted later by
// the QWidget base.
CDiagGraphDlg::CDiagGraphDlg(QWidget* parent, DiagDevice& device, DiagGraphDialogs& dialogs,
                             DiagGraphOptions options)
    : DialogBase(parent, Frame::WithSystemMenu), m_options(std::move(options)) {
    setWindowTitle("Diagnostic Graph");
    SetHelp(m_options.helpContext, m_options.showHelp);
    m_graph = Named(new DiagGraphWidget(this), 1029);
    m_model = std::make_unique<DiagGraphModel>(device, *m_graph, dialogs);
    m_model->SetOptions(m_options.modelOptions);
    // Created in every mode, so ReportTimer() has an object to refer to, but started only by
    // StartAutoReport. It is a repeating timer, which OnTimer stops at its first tick.
    m_reportTimer = new QTimer(this);
    m_reportTimer->setInterval(kReportDelay);
    connect(m_reportTimer, &QTimer::timeout, this,
            kv::ui::Guarded("report timer", [this] { OnTimer(kReportTimer); }));
    // OnExportToExcel calls exportPath without testing it, and calling an empty std::function
    // throws, so the default is filled in here.
    if (!m_options.exportPath) {
        m_options.exportPath = ProgramFolderExportPath;
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_graph);
    layout->addWidget(BuildSide());
    // The model takes the new window first, because ShowWindow reads the numbers from the model
    // and not from the signal.
    connect(m_graph, &DiagGraphWidget::WindowChanged, this,
            kv::ui::Guarded("graph window", [this](GraphWindow window) {
                m_model->OnViewChanged(window);
                ShowWindow();
            }));
}

CDiagGraphDlg::~CDiagGraphDlg() = default;

// Fills the side column from top to bottom. The legend and the window edits are created as
// children of the dialog and move to `side` when the layout takes them. The report buttons are
// added just before Close, so they stand between it and Export.
QWidget* CDiagGraphDlg::BuildSide() {
    auto* side = new QWidget(this);
    side->setMinimumWidth(kSideWidth);
    auto* column = new QVBoxLayout(side);
    m_tagLabel = Named(new kv::ui::LabelControl(side), kTagLabel);
    m_tagLabel->SetColor(QColor(0, 0, 255));
    m_tagLabel->SetSizeFactor(1.5);
    // OnInitDialog shows the label again only when the opener draws the graph itself.
    m_tagLabel->hide();
    column->addWidget(m_tagLabel);
    m_legend = BuildLegend();
    column->addWidget(m_legend);
    column->addWidget(BuildWindowEdits());
    m_showPoints = Named(new QCheckBox("Show Data Points", side), kShowPoints);
    connect(m_showPoints, &QCheckBox::clicked, this,
            kv::ui::Guarded("show data points", [this] { OnShowDataPoints(); }));
    column->addWidget(m_showPoints);
    auto* infoRow = new QHBoxLayout();
    m_infoButton = Named(new QPushButton("?", side), kInfoButton);
    m_infoButton->setFixedWidth(24);
    connect(m_infoButton, &QPushButton::clicked, this,
            kv::ui::Guarded("diagnostic info", [this] { OnShowDiagnosticInfo(); }));
    m_infoText = Named(new QLabel(side), kInfoText);
    infoRow->addWidget(m_infoButton);
    infoRow->addWidget(m_infoText, 1);
    column->addLayout(infoRow);
    column->addStretch(1);
    m_captureButton = Named(new QPushButton("Capture to Clipboard", side), kCapture);
    connect(m_captureButton, &QPushButton::clicked, this,
            kv::ui::Guarded("capture", [this] { kv::ui::CopyWindowToClipboard(*this); }));
    m_exportButton = Named(new QPushButton("Export to Excel", side), kExport);
    connect(m_exportButton, &QPushButton::clicked, this,
            kv::ui::Guarded("export", [this] { OnExportToExcel(); }));
    column->addWidget(m_captureButton);
    column->addWidget(m_exportButton);
    BuildReportButtons(side, column);
    // These two serve curves held in the model's slots, which a graph drawn by its opener does not
    // use. They are hidden and not left out, because ShowSlotLabels and StartAutoReport still use
    // the widgets.
    if (m_options.draw) {
        m_legend->hide();
        m_exportButton->hide();
    }
    m_closeButton = MakeButton(IDOK, "Close", true);
    column->addWidget(m_closeButton);
    return side;
}

// An id of 0 leaves the button's pointer null, which is why the other methods test m_printButton
// before using it. Run Report is created hidden; automatic-report mode reaches OnRunReport through
// the timer, without a click.
void CDiagGraphDlg::BuildReportButtons(QWidget* side, QVBoxLayout* column) {
    if (m_options.printReportId != 0) {
        m_printButton = Named(new QPushButton("Print &Report", side), m_options.printReportId);
        connect(m_printButton, &QPushButton::clicked, this,
                kv::ui::Guarded("print report", [this] { OnPrintReport(); }));
        column->addWidget(m_printButton);
    }
    if (m_options.runReportId != 0) {
        m_runButton = Named(new QPushButton("&Run Report", side), m_options.runReportId);
        connect(m_runButton, &QPushButton::clicked, this,
                kv::ui::Guarded("run report", [this] { OnRunReport(); }));
        m_runButton->hide();
        column->addWidget(m_runButton);
    }
}

// Each slot takes two grid rows: the swatch and button on row 2 * slot, the caption below across
// both columns. Slot 2 thus uses rows 4 and 5. The id arrays end at slot 2, so a larger kSlots
// would make at() throw here.
QWidget* CDiagGraphDlg::BuildLegend() {
    auto* legend = new QWidget(this);
    auto* grid = new QGridLayout(legend);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int slot = 0; slot < DiagGraphModel::kSlots; ++slot) {
        auto* swatch = Named(new QLabel(legend), kLegendIds.at(static_cast<std::size_t>(slot)));
        const GraphColour colour = SlotCurveColours(slot, false).first;
        swatch->setFixedSize(kLegendSwatch, kLegendSwatch);
        swatch->setStyleSheet(QString("background-color: rgb(%1,%2,%3);")
                                  .arg(colour.red)
                                  .arg(colour.green)
                                  .arg(colour.blue));
        grid->addWidget(swatch, 2 * slot, 0);
        if (slot == 0) {
            grid->addWidget(Named(new QLabel("Current Signature", legend), kCurrentLegend), 0, 1);
            continue;
        }
        const auto k = static_cast<std::size_t>(slot - 1);
        auto* select = Named(new QPushButton("Select Curve", legend), kSelectIds.at(k));
        m_selectButtons.at(k) = select;
        // `slot` is captured by value, since the loop variable no longer exists when the button is
        // clicked.
        connect(select, &QPushButton::clicked, this,
                kv::ui::Guarded("select curve", [this, slot] { OnSelectCurve(slot); }));
        grid->addWidget(select, 2 * slot, 1);
        m_slotLabels.at(k) = Named(new kv::ui::LabelControl(legend), kSlotLabelIds.at(k));
        m_slotLabels.at(k)->SetColor(slot == 1 ? QColor(0, 0, 255) : QColor(0, 0, 0));
        grid->addWidget(m_slotLabels.at(k), 2 * slot + 1, 0, 1, 2);
    }
    return legend;
}

// The four edits share one handler, which reads them all. Qt emits editingFinished both on Return
// and on loss of focus, so either one applies the window.
QWidget* CDiagGraphDlg::BuildWindowEdits() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_windowEdits.size(); ++i) {
        m_windowEdits[i] = Named(new QLineEdit(box), kWindowEditIds[i]);
        m_windowEdits[i]->setMinimumWidth(60);
        connect(m_windowEdits[i], &QLineEdit::editingFinished, this,
                kv::ui::Guarded("view window", [this] { OnKillFocusRange(); }));
        // Two label and edit pairs to a row: for i = 3, Y High, the row is 1, the label column 2
        // and the edit column 3.
        const int row = static_cast<int>(i / 2);
        const int col = static_cast<int>(i % 2) * 2;
        grid->addWidget(new QLabel(kWindowEditLabels[i], box), row, col);
        grid->addWidget(m_windowEdits[i], row, col + 1);
    }
    return box;
}

// Gives false when the guarded body fails. In draw mode the window returned by the opener's
// function is handed to the model, because ShowWindow later fills the edits from there; the
// model's own Initialise is skipped.
bool CDiagGraphDlg::Initialise() {
    return kv::ui::RunGuarded("Diagnostic Graph", [this] {
        if (m_options.draw) {
            m_model->OnViewChanged(m_options.draw(*m_graph));
        } else {
            m_model->Initialise();
        }
    });
}

// Initialising comes before DoModal, so a graph that fails is never shown and OnInitDialog finds
// the model ready to read.
int CDiagGraphDlg::Open() {
    if (!Initialise()) {
        return IDCANCEL;
    }
    return DoModal();
}

void CDiagGraphDlg::OnInitDialog() {
    if (m_options.draw) {
        m_tagLabel->SetCaption(QString::fromStdString(m_options.title));
        m_tagLabel->show();
    } else {
        m_tagLabel->SetCaption(QString::fromStdString(m_model->DeviceTag()));
    }
    m_showPoints->setChecked(m_model->ShowPoints());
    ShowSlots();
    // Last, when the controls already show the model's state. The report itself waits for the
    // timer, so it starts from the event loop after this method has returned.
    if (m_options.autoReport) {
        StartAutoReport();
    }
}

// The null test is for m_printButton, which exists only when the options name an id for it.
void CDiagGraphDlg::StartAutoReport() {
    for (QPushButton* button : {m_exportButton, m_captureButton, m_closeButton, m_selectButtons[0],
                                m_selectButtons[1], m_printButton}) {
        if (button != nullptr) {
            button->setEnabled(false);
        }
    }
    m_reportTimer->start();
}

void CDiagGraphDlg::ShowSlots() {
    ShowWindow();
    ShowSlotLabels();
    ShowInfoButton();
}

// Setting the text from code does not emit editingFinished, so this refresh does not come back
// through OnKillFocusRange.
void CDiagGraphDlg::ShowWindow() {
    const GraphWindow window = m_model->Window();
    const std::array<float, 4> values{window.xLow, window.xHigh, window.yLow, window.yHigh};
    for (std::size_t i = 0; i < values.size(); ++i) {
        m_windowEdits[i]->setText(EditNumber(values[i]));
    }
}

void CDiagGraphDlg::ShowSlotLabels() {
    for (int slot = 1; slot < DiagGraphModel::kSlots; ++slot) {
        m_slotLabels.at(static_cast<std::size_t>(slot - 1))
            ->SetCaption(QString::fromStdString(m_model->SlotLabel(slot)));
    }
}

void CDiagGraphDlg::ShowInfoButton() {
    m_infoButton->setVisible(m_model->InfoShown() && !m_options.draw);
    m_infoText->setText(m_model->InfoShown() ? "Show Diagnostic Info" : "");
}

// When SelectCurve returns false, the captions, edits and print button stay as they were.
// Otherwise printing is allowed only if the model finds the curves compatible, and each further
// choice decides this anew.
void CDiagGraphDlg::OnSelectCurve(int slot) {
    if (m_model->SelectCurve(slot)) {
        ShowSlots();
        if (m_printButton != nullptr) {
            m_printButton->setEnabled(m_model->CurvesAreCompatible());
        }
    }
}

// All four edits are parsed before the model is touched, so one bad text leaves the window
// unchanged: with "0", "abc", "0", "15" the message appears at the second edit and SetWindow is
// not reached. Empty text counts as bad, and so does "1,5", because toFloat expects a decimal
// point whatever the user's locale.
void CDiagGraphDlg::OnKillFocusRange() {
    std::array<float, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        bool ok = false;
        values[i] = m_windowEdits[i]->text().trimmed().toFloat(&ok);
        if (!ok) {
            ShowMessage("Please enter a number.");
            return;
        }
    }
    m_model->SetWindow({values[0], values[1], values[2], values[3]});
}

void CDiagGraphDlg::OnShowDataPoints() { m_model->SetShowPoints(m_showPoints->isChecked()); }

void CDiagGraphDlg::OnShowDiagnosticInfo() { m_model->ShowDiagnosticInfo(); }

// The path function is called at each export, so its answer may differ from one export to the
// next.
void CDiagGraphDlg::OnExportToExcel() {
    (void)ExportCurves(*m_model, m_options.exportPath(), m_options.open);
}

// Reached from the Print Report button and from the end of OnRunReport. In the second case the
// button may not exist, hence the null tests.
void CDiagGraphDlg::OnPrintReport() {
    if (!m_options.printReport) {
        return;
    }
    // Disabled until the report is made, whichever way it ends: a second press cannot start
    // another report over the first.
    if (m_printButton != nullptr) {
        m_printButton->setEnabled(false);
    }
    {
        const kv::ui::WaitCursor wait;
        // Guarded here as well as at the button: a failure has to end inside this method, or the
        // lines that enable the button again would be skipped.
        kv::ui::RunGuarded("Print Report", [this] { m_options.printReport(*m_model, *m_graph); });
    }
    if (m_printButton != nullptr) {
        m_printButton->setEnabled(true);
    }
}

void CDiagGraphDlg::OnRunReport() {
    // The window stays shown while the file and the records are chosen: hiding a modal dialog
    // would end its modal loop.
    if (!m_model->PickReportRecords()) {
        return;
    }
    // The captions and the graph are refreshed before the report, because printReport is handed
    // this same graph and model.
    ShowSlots();
    m_graph->Redraw();
    OnPrintReport();
}

void CDiagGraphDlg::OnTimer(int timerId) {
    if (timerId != kReportTimer) {
        return;
    }
    // Stopped before anything else: choosing the file and records can take far longer than 50 ms,
    // and a further tick in that time would start a second report.
    m_reportTimer->stop();
    {
        const kv::ui::WaitCursor wait;
        kv::ui::RunGuarded("Run Report", [this] { OnRunReport(); });
    }
    // Reached also when the user cancelled or the report failed, so IDOK does not tell the caller
    // that a report was made.
    EndDialog(IDOK);
}

// Everything is copied from the request into the model before Open(), which initialises the graph
// from it. The dialog is local, so its model and slots end with this call.
int OpenDiagGraph(QWidget* parent, DiagDevice& device, DiagGraphDialogs& dialogs,
                  const DiagGraphRequest& request, DiagGraphOptions options) {
    CDiagGraphDlg dialog(parent, device, dialogs, std::move(options));
    DiagGraphModel& model = dialog.Model();
    model.SetCurrentDate(request.date);
    model.SetPressureUnitCode(request.pressureUnitsCode);
    model.SetShowCurrent(request.showCurrent);
    model.SetAxisTitles(request.xTitle, request.yTitle);
    model.SetUnitText(request.unitText);
    DiagGraphSlot& current = model.Slot(0);
    current.kind = request.kind;
    // An extended signature sets isExtended alone, and a kind that is neither of the two leaves
    // both flags false.
    current.isSignature = request.kind == static_cast<int>(DiagDataKind::StandardSignature);
    current.isExtended = request.kind == static_cast<int>(DiagDataKind::ExtendedSignature);
    current.doubleActing = request.doubleActing;
    current.speedLevel = request.speedLevel;
    current.speedValue = request.speedValue;
    current.rangeLow = request.rangeLow;
    current.rangeHigh = request.rangeHigh;
    current.curveCaption = request.caption;
    current.firmwareVersion = request.firmwareVersion;
    // Without these values the call is left out, so the request's unset numbers are not passed on
    // as if they were known.
    if (request.hasSignatureParameters) {
        model.SetSignatureParameters(request.speedLevel, request.responseOpen,
                                     request.responseClosed, request.friction, request.lowerSpring,
                                     request.upperSpring);
    }
    return dialog.Open();
}

}  // namespace kv::appkit
