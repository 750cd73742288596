/*
 * Edits one curve in a table and in a graph that share a single CurveEditModel. OnInitDialog
 * copies the caller's bytes into the model; after that both editors change only the model, and
 * ShowColumns writes its columns back into the interior cells. Typed columns reach the model
 * through ApplyTableRow, called when a position cell loses the focus or when OK finds one still
 * focused, while the graph reports its changes through PointsChanged. The caller's bytes change
 * only when OnOK gets Saved from the model. readOnly is passed to the cells and the model at
 * initialisation, so it has to be set before the dialog opens.
 */
#include "dialogs/CCustomCharDlg.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <vector>

#include "CurveGraph.h"
#include "TableEntry.h"
#include "positioner/CurveDialogs.h"
#include "ui/ClipboardCapture.h"
#include "ui/ExceptionBoundary.h"
#include "ui/NumericEdit.h"
#include "ui/QtNotifier.h"

namespace kv::appkit {
namespace {

using curveforge::CurveColumns;

constexpr int kCustomCharCellWidth = 48;
// The graph draws no labels: the titles are labels of the dialog beside and below it.
const curveforge::CurveGraph::Style kCustomCharGraph{QMargins(4, 4, 4, 4), false};

// The cell is made without a parent; it becomes a child of the dialog when the table's layout is
// added to the dialog's own.
QLineEdit* CustomCharCell(int id, bool fixed) {
    auto* cell = new QLineEdit;
    cell->setObjectName(kv::dialogs::ControlName(id));
    cell->setAlignment(Qt::AlignCenter);
    cell->setFixedWidth(kCustomCharCellWidth);
    cell->setReadOnly(fixed);
    return cell;
}

}  // namespace

CCustomCharDlg::CCustomCharDlg(CustomCurve& curve, QWidget* parent, CustomCharOptions options)
    : DialogBase(parent, Frame::WithSystemMenu), m_curve(curve), m_options(std::move(options)) {
    setObjectName(QStringLiteral("customCharDialog"));
    SetHelp(m_options.helpContext, m_options.showHelp);
    setWindowTitle(QStringLiteral("Custom Characterization"));
    m_model.SetEmptyRowIgnored(false);
    m_graph = new curveforge::CurveGraph(m_model, this, kCustomCharGraph);
    m_graph->setMinimumSize(420, 260);
    connect(m_graph, &curveforge::CurveGraph::PointsChanged, this,
            kv::ui::Guarded("custom characterization graph", [this] { OnPointsChanged(); }));

    auto* plot = new QGridLayout;
    plot->addWidget(new QLabel(QStringLiteral("Position (%)")), 0, 0, Qt::AlignVCenter);
    plot->addWidget(m_graph, 0, 1);
    plot->addWidget(new QLabel(QStringLiteral("Input Signal (%)")), 1, 1, Qt::AlignHCenter);
    plot->setColumnStretch(1, 1);
    plot->setRowStretch(0, 1);

    auto* table = new QGridLayout;
    BuildTable(*table);

    auto* capture = MakeButton(kIdCapture, QStringLiteral("Capture to Clipboard"), false);
    connect(capture, &QPushButton::clicked, this,
            kv::ui::Guarded("capture to clipboard", [this] { OnCaptureToClipboard(); }));
    auto* ok = MakeButton(IDOK, QStringLiteral("OK"), true);
    auto* cancel = MakeButton(IDCANCEL, QStringLiteral("Cancel"), false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(capture);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(plot, 1);
    layout->addLayout(table);
    layout->addLayout(buttons);
    // This has to follow the layouts: setTabOrder works only between widgets of one window, and
    // the cells join the dialog's window when their grid is added above.
    SetTabOrder(ok, cancel, capture);
}

CCustomCharDlg::~CCustomCharDlg() = default;

void CCustomCharDlg::BuildTable(QGridLayout& grid) {
    grid.addWidget(new QLabel(QStringLiteral("Input Signal (%)")), 0, 0);
    grid.addWidget(new QLabel(QStringLiteral("Position (%)")), 1, 0);
    for (int i = 0; i < kColumns; ++i) {
        const bool fixed = !CurveColumns::IsInterior(i);
        m_inputCells[i] = CustomCharCell(kIdInput[i], fixed);
        m_positionCells[i] = CustomCharCell(kIdPosition[i], fixed);
        grid.addWidget(m_inputCells[i], 0, i + 1);
        grid.addWidget(m_positionCells[i], 1, i + 1);
        if (!fixed) {
            // Only position cells are watched. Leaving an input cell applies nothing; its text is
            // read together with the position of the same column, which comes next in the tab
            // order.
            m_positionCells[i]->installEventFilter(this);
        }
    }
}

void CCustomCharDlg::SetTabOrder(QWidget* ok, QWidget* cancel, QWidget* capture) {
    // The interior cells left to right (input before position), the buttons, then the fixed
    // end cells and Capture to Clipboard.
    std::vector<QWidget*> order;
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        order.push_back(m_inputCells[i]);
        order.push_back(m_positionCells[i]);
    }
    order.insert(order.end(),
                 {ok, cancel, m_inputCells[0], m_positionCells[0], m_inputCells[CurveColumns::kTop],
                  m_positionCells[CurveColumns::kTop], capture});
    // setTabOrder places its second widget directly after the first, so going through the list
    // pair by pair, from front to back, builds one unbroken chain.
    for (std::size_t n = 1; n < order.size(); ++n) {
        setTabOrder(order[n - 1], order[n]);
    }
}

void CCustomCharDlg::OnInitDialog() {
    // The end cells get their text only here, because ShowColumns goes over the interior columns
    // alone.
    m_inputCells[0]->setText(QStringLiteral("0"));
    m_positionCells[0]->setText(QStringLiteral("0"));
    m_inputCells[CurveColumns::kTop]->setText(QStringLiteral("100"));
    m_positionCells[CurveColumns::kTop]->setText(QStringLiteral("100"));
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        m_inputCells[i]->setReadOnly(readOnly);
        m_positionCells[i]->setReadOnly(readOnly);
    }
    m_model.SetReadOnly(readOnly);
    // The points go in before Open, and the cells are filled last because ShowColumns reads the
    // model's columns, not the caller's bytes.
    m_model.Points() = m_curve;
    m_model.Open();
    ShowColumns();
    FocusFirstEdit();
}

void CCustomCharDlg::ShowColumns() {
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        const curveforge::CurveColumn& c = m_model.Columns()[i];
        m_inputCells[i]->setText(QString::fromStdString(curveforge::CellText(c.x)));
        m_positionCells[i]->setText(QString::fromStdString(curveforge::CellText(c.y)));
    }
    // The graph draws from the same model, so a column applied in the table needs this repaint to
    // show up there.
    m_graph->update();
}

void CCustomCharDlg::FocusFirstEdit() {
    if (!m_options.focusFirstEdit) {
        return;
    }
    QLineEdit* first = m_inputCells[CurveColumns::kFirstInterior];
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

// The cells are refreshed before the focus moves. If a position cell loses the focus through that
// move, eventFilter then reads the model's new values from it and not the text from before the
// graph edit.
void CCustomCharDlg::OnPointsChanged() {
    ShowColumns();
    // A drag shows the moving point; the columns are normalised when it ends.
    if (!m_model.Dragging()) {
        FocusFirstEdit();
    }
}

bool CCustomCharDlg::ApplyTableRow(int column) {
    // The former value comes back on every way out, an exception included. A flag left set would
    // keep eventFilter from applying any further entry.
    const QScopedValueRollback<bool> applying(m_applying, true);
    float position = 0.0f;
    float input = 0.0f;
    // The position is read first and a failure there skips the input cell, so a column with two
    // bad cells is reported once.
    const bool numbers = kv::ui::GetNumberFromEdit(*m_positionCells[column], position) &&
                         kv::ui::GetNumberFromEdit(*m_inputCells[column], input);
    // When ApplyRow returns false, the cells keep the typed text and the focus stays. The return
    // value below tells only whether both cells held numbers, not whether the curve changed.
    if (numbers && m_model.ApplyRow(column, input, position)) {
        ShowColumns();
        FocusFirstEdit();
    }
    return numbers;
}

bool CCustomCharDlg::CommitFocusedCell() {
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        if (m_positionCells[i]->hasFocus()) {
            return ApplyTableRow(i);
        }
    }
    // With no interior position cell focused there is nothing to take, and OK goes on with the
    // model as it stands.
    return true;
}

bool CCustomCharDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || m_applying || readOnly) {
        return DialogBase::eventFilter(watched, event);
    }
    // The focus leaving the window (another program, a menu) is no entry in the table.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        return DialogBase::eventFilter(watched, event);
    }
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        if (watched == m_positionCells[i]) {
            // The guard is there because Qt does not support exceptions passing through its event
            // dispatch. The loss of focus is only observed: the base class's answer is returned
            // below, so the cell still handles the event itself.
            kv::ui::RunGuarded("custom characterization table", [&] { ApplyTableRow(i); });
        }
    }
    return DialogBase::eventFilter(watched, event);
}

void CCustomCharDlg::OnOK() {
    // Enter in a position cell ends the dialog before the cell loses the focus: take it first.
    if (!readOnly && !CommitFocusedCell()) {
        return;
    }
    using Result = curveforge::CurveEditModel::OkResult;
    // Ask receives both the segment messages and the save question, and tells them apart by
    // comparing the text with the same m_options.saveQuestion that is passed here.
    const Result result = m_model.Accept([this](const std::string& text) { return Ask(text); },
                                         SegmentMessageText, m_options.saveQuestion);
    switch (result) {
        case Result::Saved:
            // The order matters: the fill works on the caller's copy and leaves the model's points
            // alone, and afterSave runs last so that it sees the final bytes.
            m_curve = m_model.Points();
            if (m_options.fillAfterEndPair) {
                FillAfterEndPair(m_curve);
            }
            if (m_options.afterSave) {
                m_options.afterSave(m_curve);
            }
            EndDialog(IDOK);
            break;
        // This closes with IDOK as well, though nothing was written and afterSave did not run, so
        // IDOK alone does not tell the caller that the curve changed.
        case Result::Unchanged:
            EndDialog(IDOK);
            break;
        case Result::Cancelled:
            EndDialog(IDCANCEL);
            break;
        case Result::Stay:
            break;
    }
}

bool CCustomCharDlg::Ask(const std::string& text) {
    const unsigned icon = text == m_options.saveQuestion ? MB_ICONQUESTION : MB_ICONWARNING;
    // Any answer other than IDOK counts as a refusal.
    return platform::GetNotifier().MessageBox(
               text, QGuiApplication::applicationDisplayName().toStdString(), MB_OKCANCEL | icon,
               kv::ui::QtNotifier::WindowToken(this)) == IDOK;
}

void CCustomCharDlg::OnCaptureToClipboard() {
    kv::ui::CopyWindowToClipboard(*this);
}

}  // namespace kv::appkit
