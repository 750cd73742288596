/*
 * Asks for a lever linkage's type, side and lengths and turns them into a characterization curve.
 * The constructor builds the pictures, selectors and parameter cells, and then OnLeverType enables
 * the controls that the chosen type uses. OK goes to OnCalculate, which gathers the choices and,
 * through ReadCells, the numbers, passes them to CalculateLeverCurve and shows the notes that come
 * back. The dialog is accepted only when there is a curve, which the caller then reads from
 * Result.
 */
#include "LinearizationDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LinkagePicture.h"
#include "TableEntry.h"
#include "kv/platform/Notifier.h"
#include "ui/ExceptionBoundary.h"
#include "ui/QtNotifier.h"

namespace kv::curveforge {
namespace {

constexpr const char* kLinearizationNotANumber = "Please enter a number.";

// Each cell starts at 0, so one that the user never touches still holds a number when ReadCells
// goes through all five.
QLineEdit* MakeCell(const char* name, QWidget* parent) {
    auto* cell = new QLineEdit(QStringLiteral("0"), parent);
    cell->setObjectName(QString::fromLatin1(name));
    return cell;
}

// Stacks a title over a widget. Adding the content to the layout moves it under the new box,
// whatever parent it was created with, and the box then owns it.
QWidget* Titled(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    layout->addWidget(content);
    return box;
}

}  // namespace

LinearizationDlg::LinearizationDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("LinearizationDlg"));
    setWindowTitle(QStringLiteral("Custom Linearization Dialog"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    // OK is wired to the calculation and not to accept, so a bad entry leaves the dialog open.
    connect(ok, &QPushButton::clicked, this,
            ui::Guarded("lever calculation", [this] { OnCalculate(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildPictures());
    layout->addWidget(BuildParameters());
    layout->addLayout(buttons);
    // Has to come last: it uses the button group from BuildSelectors and the cells from
    // BuildParameters. The call is needed because idClicked is emitted for user clicks only, not
    // for the setChecked that preselects the simple type.
    OnLeverType();
}

QWidget* LinearizationDlg::BuildPictures() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        Titled(QStringLiteral("Simple Lever Type"), new LinkagePicture(false, row), row));
    layout->addStretch();
    layout->addWidget(BuildSelectors());
    layout->addStretch();
    layout->addWidget(
        Titled(QStringLiteral("Compound Lever Type"), new LinkagePicture(true, row), row));
    return row;
}

QWidget* LinearizationDlg::BuildSelectors() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    auto* type = new QGroupBox(QStringLiteral("Lever Type Select"), column);
    auto* typeLayout = new QVBoxLayout(type);
    auto* simple = new QRadioButton(QStringLiteral("Simple"), type);
    simple->setObjectName(QStringLiteral("simpleRadio"));
    auto* compound = new QRadioButton(QStringLiteral("Compound"), type);
    compound->setObjectName(QStringLiteral("compoundRadio"));
    typeLayout->addWidget(simple);
    typeLayout->addWidget(compound);
    m_leverType = new QButtonGroup(this);
    // The button ids are the enum values, which lets OnCalculate cast checkedId straight back to
    // LeverType. One button is checked from the start and the group is exclusive, so there is an
    // id to cast.
    m_leverType->addButton(simple, static_cast<int>(LeverType::Simple));
    m_leverType->addButton(compound, static_cast<int>(LeverType::Compound));
    simple->setChecked(true);
    connect(m_leverType, &QButtonGroup::idClicked, this, [this] { OnLeverType(); });

    auto* unit = new QGroupBox(QStringLiteral("Length Unit Select"), column);
    auto* unitLayout = new QVBoxLayout(unit);
    m_unit = new QComboBox(unit);
    m_unit->setObjectName(QStringLiteral("unitCombo"));
    // The unit is only remembered: lengths are taken as typed and the same limits apply.
    m_unit->addItems({QStringLiteral("inch"), QStringLiteral("mm")});
    unitLayout->addWidget(m_unit);

    layout->addWidget(type);
    layout->addWidget(unit);
    layout->addStretch();
    return column;
}

QWidget* LinearizationDlg::BuildParameters() {
    auto* group = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* left = new QFormLayout;
    m_stroke = MakeCell("strokeEdit", group);
    m_lever1 = MakeCell("lever1Edit", group);
    m_horizontal = MakeCell("horizontalEdit", group);
    left->addRow(QStringLiteral("Stroke length (S)"), m_stroke);
    left->addRow(QStringLiteral("Lever arm length (L1)"), m_lever1);
    left->addRow(QStringLiteral("Valve position at horizontal (T) %"), m_horizontal);

    auto* right = new QFormLayout;
    m_lever2 = MakeCell("lever2Edit", group);
    m_offset = MakeCell("offsetEdit", group);
    right->addRow(QStringLiteral("Lever arm 2 length (L2)"), m_lever2);
    right->addRow(QStringLiteral("Offset length (L3)"), m_offset);
    m_above = new QRadioButton(QStringLiteral("L2 above L1 (as shown)"), group);
    m_above->setObjectName(QStringLiteral("aboveRadio"));
    m_below = new QRadioButton(QStringLiteral("L2 below L1"), group);
    m_below->setObjectName(QStringLiteral("belowRadio"));
    m_linkSide = new QButtonGroup(this);
    m_linkSide->addButton(m_above, static_cast<int>(LinkSide::Above));
    m_linkSide->addButton(m_below, static_cast<int>(LinkSide::Below));
    // OnCalculate reads the side for a simple lever too, when these buttons are disabled, so one
    // of them has to be checked from the start.
    m_above->setChecked(true);
    right->addRow(m_above);
    right->addRow(m_below);

    auto* layout = new QHBoxLayout(group);
    layout->addLayout(left);
    layout->addSpacing(24);
    layout->addLayout(right);
    return group;
}

// Any type but the simple one switches the second arm, the offset and the side on. Disabled cells
// keep their text, so changing the type back and forth loses nothing.
void LinearizationDlg::OnLeverType() {
    const bool compound = m_leverType->checkedId() != static_cast<int>(LeverType::Simple);
    // The list type is spelled out because line edits and radio buttons have different pointer
    // types, from which no common element type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_lever2, m_offset, m_above, m_below}) {
        w->setEnabled(compound);
    }
}

// Fills input cell by cell and stops at the first one that is not a number, so one press of OK
// gives at most one such message. On false the values before that cell are already stored, and the
// caller must not use input.
bool LinearizationDlg::ReadCells(LeverInput& input) {
    // Every cell is exchanged, also those the simple lever does not use.
    const std::pair<QLineEdit*, float*> cells[] = {{m_stroke, &input.stroke},
                                                   {m_lever1, &input.lever1},
                                                   {m_horizontal, &input.horizontal},
                                                   {m_lever2, &input.lever2},
                                                   {m_offset, &input.offset}};
    for (const auto& [cell, value] : cells) {
        const auto number = ReadNumber(cell->text().toStdString());
        if (!number) {
            Show(kLinearizationNotANumber);
            cell->setFocus();
            cell->selectAll();
            return false;
        }
        *value = *number;
    }
    return true;
}

void LinearizationDlg::OnCalculate() {
    LeverInput input;
    input.type = static_cast<LeverType>(m_leverType->checkedId());
    input.side = static_cast<LinkSide>(m_linkSide->checkedId());
    if (!ReadCells(input)) {
        return;
    }
    const LeverOutcome outcome = CalculateLeverCurve(input);
    // Notes and curve are handled separately: every note is shown first, and an outcome without a
    // curve leaves the dialog open with the typed text.
    for (const LeverNote& note : outcome.notes) {
        Show(LeverText(note));
    }
    if (outcome.curve) {
        // Stored before accept, so the caller finds the curve as soon as the modal run returns.
        m_result = *outcome.curve;
        accept();
    }
}

void LinearizationDlg::Show(const std::string& text) {
    platform::GetNotifier().MessageBox(text, m_caption, MB_OK, ui::QtNotifier::WindowToken(this));
}

}  // namespace kv::curveforge
