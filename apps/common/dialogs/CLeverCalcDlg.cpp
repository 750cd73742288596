/*
 * Lets the user enter a lever linkage's lengths and turns them into a characterization curve. The
 * public members hold the values: OnInitDialog writes them to the edits, and a click on Simple or
 * Compound runs Calculate, which reads them back, packs them into a LeverInput and hands it to
 * CalculateLeverInto together with the caller's curve. The dialog ends with IDOK only when that
 * call reports the curve as written. Both buttons read the same five fields and differ only in the
 * lever type they pass.
 */
#include "dialogs/CLeverCalcDlg.h"


#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LinkagePicture.h"
#include "positioner/CurveDialogs.h"
#include "ui/ExceptionBoundary.h"
#include "ui/NumericEdit.h"

namespace kv::appkit {
namespace {

// The fields in the order they are read: S, L1, T, L2, L3.
constexpr std::array<int, 5> kLeverFieldIds{CLeverCalcDlg::kIdStroke, CLeverCalcDlg::kIdLever1,
                                            CLeverCalcDlg::kIdHorizontal, CLeverCalcDlg::kIdLever2,
                                            CLeverCalcDlg::kIdOffset};
// Same order as kLeverFieldIds and Members(); the three are matched by index, so a field moved in
// one must move in all.
constexpr std::array<const char*, 5> kLeverFieldLabels{
    "Stroke length (S)", "Lever arm length (L1)", "Valve position at horizontal (T) %",
    "Lever arm 2 length (L2)", "Offset length (L3)"};
constexpr int kLeverLeftRows = 3;  // S, L1, T on the left; L2, L3 and the link side on the right

// The box belongs to `parent`, and the title and picture belong to the box, so nothing here needs
// deleting by hand.
QWidget* LeverPicture(const char* title, bool compound, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QString::fromLatin1(title), box));
    layout->addWidget(new curveforge::LinkagePicture(compound, box));
    return box;
}

}  // namespace

CLeverCalcDlg::CLeverCalcDlg(CustomCurve& curve, QWidget* parent, LeverCalcOptions options)
    : DialogBase(parent, Frame::WithSystemMenu), m_curve(curve), m_options(std::move(options)) {
    setObjectName(QStringLiteral("leverCalcDialog"));
    SetHelp(m_options.helpContext, m_options.showHelp);
    setWindowTitle(QStringLiteral("Dialog"));

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(LeverPicture("Simple Lever Type", false, this));
    pictures->addStretch(1);
    pictures->addWidget(LeverPicture("Compound Lever Type", true, this));

    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    // Indexes 0 to 2 (S, L1, T) go into the left form, 3 and 4 (L2, L3) into the right one, above
    // the link side buttons.
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        m_fields[n] = Named(new QLineEdit, kLeverFieldIds[n]);
        (n < kLeverLeftRows ? left : right)
            ->addRow(QString::fromLatin1(kLeverFieldLabels[n]), m_fields[n]);
    }
    // No button group is needed: radio buttons under one parent exclude each other, and the
    // layouts place both directly under the dialog.
    m_above = Named(new QRadioButton(QStringLiteral("L2 above L1 (as shown)")), kIdAbove);
    m_below = Named(new QRadioButton(QStringLiteral("L2 below L1")), kIdBelow);
    right->addRow(m_above);
    right->addRow(m_below);
    auto* fields = new QHBoxLayout;
    fields->addLayout(left);
    fields->addSpacing(24);
    fields->addLayout(right);

    auto* simple = MakeButton(kIdSimple, QStringLiteral("Simple"), false);
    auto* compound = MakeButton(kIdCompound, QStringLiteral("Compound"), false);
    connect(simple, &QPushButton::clicked, this,
            kv::ui::Guarded("lever calculator", [this] { OnSimple(); }));
    connect(compound, &QPushButton::clicked, this,
            kv::ui::Guarded("lever calculator", [this] { OnCompound(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(simple);
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    buttons->addWidget(compound);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictures);
    layout->addLayout(fields);
    layout->addWidget(
        new QLabel(QStringLiteral("* Enter all the lengths in the same unit (either inch or mm)")));
    layout->addLayout(buttons);
}

// Pointers into this object in field order, so that the opening and UpdateData can run over the
// edits and the values with one index.
std::array<float*, 5> CLeverCalcDlg::Members() {
    return {&stroke, &lever1, &horizontal, &lever2, &offset};
}

void CLeverCalcDlg::OnInitDialog() {
    const std::array<float*, 5> members = Members();
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        m_fields[n]->setText(QString::number(static_cast<double>(*members[n])));
    }
    m_above->setChecked(linkSide == curveforge::LinkSide::Above);
    m_below->setChecked(linkSide == curveforge::LinkSide::Below);
}

// Stores straight into the public members and stops at the first refused edit, so the fields
// before it have already taken their new values while linkSide keeps its old one.
bool CLeverCalcDlg::UpdateData() {
    const std::array<float*, 5> members = Members();
    for (std::size_t n = 0; n < m_fields.size(); ++n) {
        if (!kv::ui::GetNumberFromEdit(*m_fields[n], *members[n])) {
            return false;
        }
    }
    linkSide = m_below->isChecked() ? curveforge::LinkSide::Below : curveforge::LinkSide::Above;
    return true;
}

// The lever type comes from the button pressed and is not kept. The limits and the byte mode come
// from the caller's options, the rest from the members just read.
void CLeverCalcDlg::Calculate(curveforge::LeverType type) {
    if (!UpdateData()) {
        return;
    }
    curveforge::LeverInput input;
    input.type = type;
    input.side = linkSide;
    input.stroke = stroke;
    input.lever1 = lever1;
    input.horizontal = horizontal;
    input.lever2 = lever2;
    input.offset = offset;
    input.compoundMaxLength = m_options.compoundMaxLength;
    input.bytes = m_options.bytes;
    const LeverCalcOutcome outcome = CalculateLeverInto(input, m_curve);
    // Notes are shown for a successful calculation as well as a refused one, and before EndDialog,
    // so the user sees them while the dialog is still open.
    for (const curveforge::LeverNote& note : outcome.notes) {
        ShowMessage(LeverMessageText(note));
    }
    if (outcome.written) {
        EndDialog(IDOK);
    }
}

}  // namespace kv::appkit
