/*
 * Edits one characterization curve that is held by the model and seen twice, as table cells and as
 * a graph. Edit puts the dialog over the host's window, OnInitDialog starts a showing and
 * ShowColumns fills the cells. After that a change from the graph, the table or the lever dialog
 * goes into the model first, and the cells are refilled from there. Leaving a position cell
 * applies its column, while leaving an input cell only checks the text. OK, by button or Enter,
 * runs through accept, where the model's answer decides whether the dialog closes.
 */
#include "CharacterizationDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CurveGraph.h"
#include "LinearizationDlg.h"
#include "TableEntry.h"
#include "kv/platform/Notifier.h"
#include "ui/ClipboardCapture.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::curveforge {
namespace {

constexpr int kCellWidth = 52;
constexpr int kPointListLength = 20;
constexpr const char* kNotANumber = "Please enter a number";

QLineEdit* MakeCell(const QString& name, QWidget* parent) {
    auto* cell = new QLineEdit(parent);
    cell->setObjectName(name);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFixedWidth(kCellWidth);
    return cell;
}

QPushButton* MakeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With auto-default on, a focused button would become the dialog's default and take Enter as
    // its own click instead of leaving it to OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CharacterizationDlg::CharacterizationDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("CharacterizationDlg"));
    setWindowTitle(QStringLiteral("Characterization Dialog"));
    BuildLayout();
}

CharacterizationDlg::~CharacterizationDlg() = default;

void CharacterizationDlg::BuildLayout() {
    m_graph = new CurveGraph(m_model, this);
    connect(m_graph, &CurveGraph::PointsChanged, this, [this] { ShowColumns(); });

    auto* table = new QGroupBox(QStringLiteral("Characterization Table"), this);
    auto* grid = new QGridLayout(table);
    auto* inputLabel = new QLabel(QStringLiteral("Input Signal (%)"), table);
    inputLabel->setObjectName(QStringLiteral("inputLabel"));
    grid->addWidget(inputLabel, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Position (%)"), table), 1, 0);
    for (int i = 0; i < kColumns; ++i) {
        m_inputCells[i] = MakeCell(QStringLiteral("inputCell%1").arg(i), table);
        m_positionCells[i] = MakeCell(QStringLiteral("positionCell%1").arg(i), table);
        grid->addWidget(m_inputCells[i], 0, i + 1);
        grid->addWidget(m_positionCells[i], 1, i + 1);
        // The end columns are fixed at 0 and 100 %. They stay read-only and get no event filter,
        // so focus changes are checked for interior cells only.
        const bool endPoint = !CurveColumns::IsInterior(i);
        m_inputCells[i]->setReadOnly(endPoint);
        m_positionCells[i]->setReadOnly(endPoint);
        if (!endPoint) {
            m_inputCells[i]->installEventFilter(this);
            m_positionCells[i]->installEventFilter(this);
        }
    }

    m_capture =
        MakeButton(QStringLiteral("Capture to Clipboard"), QStringLiteral("captureButton"), this);
    m_custom =
        MakeButton(QStringLiteral("Custom Linearization"), QStringLiteral("customButton"), this);
    m_ok = MakeButton(QStringLiteral("OK"), QStringLiteral("okButton"), this);
    m_cancel = MakeButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), this);
    connect(m_capture, &QPushButton::clicked, this,
            ui::Guarded("capture to clipboard", [this] { OnCaptureToClipboard(); }));
    connect(m_custom, &QPushButton::clicked, this,
            ui::Guarded("custom linearization", [this] { OnCustomLinearization(); }));
    connect(m_ok, &QPushButton::clicked, this, &CharacterizationDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CharacterizationDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_capture, m_custom, m_ok, m_cancel}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_graph, 1);
    layout->addWidget(table);
    layout->addLayout(buttons);
}

// Hands out the model's own bytes, not a copy, so the address is good only as long as the dialog
// exists. A null length is allowed and just skips the count.
unsigned char* CharacterizationDlg::GetPoints(int* length) {
    if (length != nullptr) {
        *length = kPointListLength;
    }
    return m_model.Points().data();
}

int CharacterizationDlg::Edit(QWidget* parent) {
    // Owned by the host's window while it runs only: the editor object keeps the dialog, so a
    // host window that goes away later must not take the dialog with it.
    setParent(parent, windowFlags());
    // Needed for every showing: the dialog is reused, and the point list or the read-only mode may
    // have been set since the last one.
    OnInitDialog();
    const int result = ui::RunModal(*this);
    // The flags go along in both calls because setParent without them clears the window flags, and
    // over a host the dialog would become a child widget inside its window.
    setParent(nullptr, windowFlags());
    return result;
}

void CharacterizationDlg::OnInitDialog() {
    m_inputCells[0]->setText(QStringLiteral("0"));
    m_positionCells[0]->setText(QStringLiteral("0"));
    m_inputCells[CurveColumns::kTop]->setText(QStringLiteral("100"));
    m_positionCells[CurveColumns::kTop]->setText(QStringLiteral("100"));
    const bool readOnly = m_model.ReadOnly();
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        m_inputCells[i]->setReadOnly(readOnly);
        m_positionCells[i]->setReadOnly(readOnly);
    }
    m_custom->setVisible(!readOnly);
    m_ok->setVisible(!readOnly);
    m_ok->setDefault(!readOnly);
    m_cancel->setText(readOnly ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    // Open has to come before ShowColumns, which reads the model's columns, and the mode must
    // already be set in the model by then.
    m_model.Open();
    ShowColumns();
    m_graph->update();
}

// Rewrites every interior cell from the model, so text typed in another column but not yet applied
// is replaced as well.
void CharacterizationDlg::ShowColumns() {
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        const CurveColumn& c = m_model.Columns()[i];
        m_inputCells[i]->setText(QString::fromStdString(CellText(c.x)));
        m_positionCells[i]->setText(QString::fromStdString(CellText(c.y)));
    }
}

std::optional<float> CharacterizationDlg::ReadNumber(QLineEdit* cell) {
    if (const auto value = curveforge::ReadNumber(cell->text().toStdString())) {
        return value;
    }
    // While the box is up the focus moves away from the cells. The flag makes eventFilter ignore
    // that, as it would otherwise check the same text again and open a second box.
    m_reporting = true;
    platform::GetNotifier().MessageBox(kNotANumber, m_caption, MB_OK | MB_ICONWARNING,
                                       ui::QtNotifier::WindowToken(this));
    m_reporting = false;
    // After the focus change that brought us here has finished.
    QMetaObject::invokeMethod(
        cell,
        [cell] {
            cell->setFocus();
            cell->selectAll();
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

bool CharacterizationDlg::CheckInputCell(int column) {
    return ReadNumber(m_inputCells[column]).has_value();
}

// Takes a column's two cells as one pair, position first. The first cell that fails ends the call,
// so the model is left alone and only one message appears. True means that both cells held
// numbers, even when ApplyRow returned false and nothing was redrawn.
bool CharacterizationDlg::ApplyTableRow(int column) {
    const auto position = ReadNumber(m_positionCells[column]);
    if (!position) {
        return false;
    }
    const auto input = ReadNumber(m_inputCells[column]);
    if (!input) {
        return false;
    }
    if (m_model.ApplyRow(column, *input, *position)) {
        ShowColumns();
        m_graph->update();
    }
    return true;
}

// Does what eventFilter does on a focus loss, but for the cell that still has the focus when Enter
// ends the dialog. With the focus outside the interior cells there is nothing to take and the
// answer is true.
bool CharacterizationDlg::CommitFocusedCell() {
    for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
        if (m_inputCells[i]->hasFocus()) {
            return CheckInputCell(i);
        }
        if (m_positionCells[i]->hasFocus()) {
            return ApplyTableRow(i);
        }
    }
    return true;
}

bool CharacterizationDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* cell = qobject_cast<QLineEdit*>(watched);
    if (cell == nullptr || m_model.ReadOnly() || m_reporting) {
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // Queued because the mouse press that brings the focus is handled after this event and
        // would clear a selection made now.
        QMetaObject::invokeMethod(
            cell, [cell] { cell->selectAll(); }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut) {
        ui::RunGuarded("characterization table", [&] {
            for (int i = CurveColumns::kFirstInterior; i <= CurveColumns::kLastInterior; ++i) {
                if (cell == m_inputCells[i]) {
                    CheckInputCell(i);
                } else if (cell == m_positionCells[i]) {
                    ApplyTableRow(i);
                }
            }
        });
    }
    return QDialog::eventFilter(watched, event);
}

void CharacterizationDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is OK also in read-only mode, where the OK button is hidden.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CharacterizationDlg::accept() {
    ui::RunGuarded("characterization OK", [this] {
        // Enter in a cell ends the dialog before the cell loses the focus: take its entry first.
        if (m_reporting || (!m_model.ReadOnly() && !CommitFocusedCell())) {
            return;
        }
        // The model may put questions through Ask before it answers. Unchanged and Saved end with
        // Accepted, so EditCurve gives the host its points; Cancelled ends with Rejected, so the
        // host gets null; Stay keeps the dialog open.
        switch (m_model.Accept([this](const std::string& text) { return Ask(text); })) {
            case CurveEditModel::OkResult::Unchanged:
            case CurveEditModel::OkResult::Saved:
                QDialog::accept();
                break;
            case CurveEditModel::OkResult::Cancelled:
                QDialog::reject();
                break;
            case CurveEditModel::OkResult::Stay:
                break;
        }
    });
}

// Only IDOK counts as yes. The icon is chosen by comparing the text, so the save question has to
// arrive exactly as the model's constant.
bool CharacterizationDlg::Ask(const std::string& text) {
    const unsigned icon = text == CurveEditModel::kSaveQuestion ? MB_ICONQUESTION : MB_ICONWARNING;
    return platform::GetNotifier().MessageBox(text, m_caption, MB_OKCANCEL | icon,
                                              ui::QtNotifier::WindowToken(this)) == IDOK;
}

void CharacterizationDlg::OnCustomLinearization() {
    LinearizationDlg lever;
    lever.SetCaption(m_caption);
    // Leaving the lever dialog without a curve returns before the model is touched.
    if (ui::RunModal(lever) != QDialog::Accepted) {
        return;
    }
    m_model.LoadComputed(lever.Result());
    ShowColumns();
    m_graph->update();
}

void CharacterizationDlg::OnCaptureToClipboard() {
    ui::CopyWindowToClipboard(*this);
}

}  // namespace kv::curveforge
