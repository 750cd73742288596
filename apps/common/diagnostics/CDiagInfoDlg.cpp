/*
 * Lays out a fixed table of seven values for three signatures and fills it from the model. The
 * constructor leaves the value labels empty; the header's setters change only the model, and
 * OnInitDialog alone copies its texts to the labels. Columns and units therefore have to be set
 * before the dialog is initialised.
 */
#include "diagnostics/CDiagInfoDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {

namespace {

// The row order is shared with kRowMembers and with kValueIds in the header; a row moved in one
// has to move in all three.
constexpr std::array<const char*, 7> kRowNames{
    "Speed",      "Response Open",      "Response Closed",   "Friction",
    "Friction %", "Lower Spring Range", "Upper Spring Range"};
constexpr std::array<const char*, 3> kColumnNames{"Current Signature", "Signature 1",
                                                  "Signature 2"};
// Rows whose unit is a pressure (friction, lower and upper spring range) and the others'.
constexpr std::array<int, 3> kPressureRows{3, 5, 6};
// These count value rows from 0. The headings take grid row 0, so each is placed one lower: the
// percent row, 4, lands on grid row 5.
constexpr int kPercentRow = 4;
constexpr int kResponseOpenRow = 1;
constexpr int kResponseClosedRow = 2;
constexpr int kUnitColumn = 4;

using Member = std::string DiagInfoTexts::*;
// The row index picks the text to show: row 3 reads DiagInfoTexts::friction from the model's
// column.
constexpr std::array<Member, 7> kRowMembers{
    &DiagInfoTexts::speed,      &DiagInfoTexts::responseOpen,    &DiagInfoTexts::responseClosed,
    &DiagInfoTexts::friction,   &DiagInfoTexts::frictionPercent, &DiagInfoTexts::lowerSpring,
    &DiagInfoTexts::upperSpring};

}  // namespace

// The settings file is read during construction, so the diagnostics context needs its settingsPath
// before then. The labels and the table have no parent at first; they pass to the dialog when its
// layout takes the table.
CDiagInfoDlg::CDiagInfoDlg(QWidget* parent, DiagInfoOptions options)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(DiagSettings(Diagnostics().context.settingsPath).DisplaySigDataNAResult(), options) {
    setObjectName(QStringLiteral("diagInfoDialog"));
    setWindowTitle(QStringLiteral("Diagnostic Information"));
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(16);
    for (int column = 0; column < 3; ++column) {
        table->addWidget(new QLabel(QString::fromLatin1(kColumnNames[column])), 0, column + 1,
                         Qt::AlignCenter);
    }
    for (int row = 0; row < 7; ++row) {
        table->addWidget(new QLabel(QString::fromLatin1(kRowNames[row])), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            m_values[row][column] = Named(new QLabel, kValueIds[row][column]);
            m_values[row][column]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->addWidget(m_values[row][column], row + 1, column + 1);
        }
    }
    // Puts the unit labels on grid rows 4, 6 and 7. Their text stays empty until OnInitDialog,
    // because the pressure unit comes from the caller, while "%" and "s" are fixed.
    for (int i = 0; i < 3; ++i) {
        m_pressureUnits[i] = Named(new QLabel, kPressureUnitIds[i]);
        table->addWidget(m_pressureUnits[i], kPressureRows[i] + 1, kUnitColumn);
    }
    table->addWidget(Named(new QLabel(QStringLiteral("%")), kPercentUnitId), kPercentRow + 1,
                     kUnitColumn);
    table->addWidget(new QLabel(QStringLiteral("s")), kResponseOpenRow + 1, kUnitColumn);
    table->addWidget(new QLabel(QStringLiteral("s")), kResponseClosedRow + 1, kUnitColumn);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(table);
    layout->addLayout(buttons);
}

void CDiagInfoDlg::OnInitDialog() {
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 3; ++column) {
            m_values[row][column]->setText(
                QString::fromStdString(m_model.Column(column).*kRowMembers[row]));
        }
    }
    for (QLabel* unit : m_pressureUnits) {
        unit->setText(QString::fromStdString(m_model.UnitText()));
    }
}

}  // namespace kv::appkit
