/*
 * Lays out the wizard's controls and moves their values to and from PositionerWizardModel, which
 * makes the decisions. The constructor only builds and wires the widgets; the first values appear
 * when OnInitDialog lets the model prepare itself and then draws it. After that each step click or
 * Apply runs the same path: the controls are read into the model, the model acts, and a step click
 * ends by drawing the model again. RunSetupWizard builds a model for one run and hands back its
 * values, while ShowSetupWizard works on a model the caller keeps.
 */
#include "setup/CSetupWizardDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "setup/SetupWizardModel.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

// Made without a parent: the grid hands the line to its frame when it is added, and the frame then
// deletes it.
QFrame* StepLine() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* StepLabel(const char* text) {
    return new QLabel(QString::fromLatin1(text));
}

// A radio group with no button checked for index -1.
void CheckRadio(QRadioButton& first, QRadioButton& second, int index) {
    // Qt does not let the checked button of an exclusive group be unchecked, so index -1 would
    // leave the old choice standing. With exclusivity off, -1 clears both buttons and 1 clears the
    // first and checks the second.
    first.setAutoExclusive(false);
    second.setAutoExclusive(false);
    first.setChecked(index == 0);
    second.setChecked(index == 1);
    // Exclusivity comes back so that a user's click on one button again unchecks the other.
    first.setAutoExclusive(true);
    second.setAutoExclusive(true);
}

}  // namespace

// Keeps a reference to `model`, which must therefore outlive the dialog. No value is shown yet;
// only the options that decide which controls are visible are read here.
CSetupWizardDlg::CSetupWizardDlg(PositionerWizardModel& model,
                                 std::function<void(int topic)> showHelp, bool unitShown,
                                 QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(model),
      m_setTag(Named(new QCheckBox(QStringLiteral("Set Tag and Descriptor")), kIdSetTag)),
      m_tag(Named(new QLineEdit, kIdTag)),
      m_descriptor(Named(new QLineEdit, kIdDescriptor)),
      m_message(Named(new QLineEdit, kIdMessage)),
      m_setAirAction(Named(new QCheckBox(QStringLiteral("Set Air Action")), kIdSetAirAction)),
      m_airToOpen(Named(new QRadioButton(QStringLiteral("Air-to-Open")), kIdAirToOpen)),
      m_airToClose(Named(new QRadioButton(QStringLiteral("Air-to-Close")), kIdAirToClose)),
      m_reset(Named(new QCheckBox(QStringLiteral("Reset Configuration to\nfactory defaults")),
                    kIdReset)),
      m_calibrate(Named(new QCheckBox(QStringLiteral("Calibrate Travel")), kIdCalibrateTravel)),
      m_autoTune(Named(new QCheckBox(QStringLiteral("Autotune")), kIdAutoTune)),
      m_supply(Named(new QLineEdit, kIdSupply)),
      m_unit(Named(new QLabel, kIdUnit)),
      // "&&" shows one ampersand.
      m_report(Named(new QCheckBox(QStringLiteral("Report && Backup")), kIdReport)) {
    setObjectName(QStringLiteral("setupWizardDlg"));
    setWindowTitle(QStringLiteral("Setup Wizard"));
    SetHelp(m_model.Options().helpTopic, std::move(showHelp));
    m_supply->setAlignment(Qt::AlignRight);
    // Only the box is hidden when the program has no air action step; the two radios stay and
    // follow the model's `radios` enable.
    m_setAirAction->setVisible(m_model.Options().airActionStep);

    auto* frame = new QGroupBox;
    auto* grid = new QGridLayout(frame);
    // The last widget placed in a grid row advances `row`. The tag box takes row 0, the three
    // texts rows 1 to 3 and the line row 4, so step 2 starts at row 5. A step added in between
    // needs one such increment per row.
    int row = 0;
    // Step 1: tag, descriptor and message.
    grid->addWidget(StepLabel("Step 1: "), row, 0);
    grid->addWidget(m_setTag, row++, 1, 1, 3);
    for (auto [label, edit] : {std::pair{"Tag", m_tag}, std::pair{"Descriptor", m_descriptor},
                               std::pair{"Message", m_message}}) {
        grid->addWidget(StepLabel(label), row, 1);
        grid->addWidget(edit, row++, 2, 1, 3);
    }
    grid->addWidget(StepLine(), row++, 0, 1, 5);
    // Step 2: the air action and the reset to factory defaults.
    grid->addWidget(StepLabel("Step 2:"), row, 0);
    grid->addWidget(m_setAirAction, row++, 1, 1, 2);
    auto* radios = new QVBoxLayout;
    radios->addWidget(m_airToOpen);
    radios->addWidget(m_airToClose);
    // `row` is not advanced here, because the reset box goes beside the radios in the same row.
    grid->addLayout(radios, row, 1, 1, 2);
    grid->addWidget(m_reset, row++, 3, 1, 2);
    grid->addWidget(StepLine(), row++, 0, 1, 5);
    // Step 3: travel calibration.
    grid->addWidget(StepLabel("Step 3:"), row, 0);
    grid->addWidget(m_calibrate, row++, 1, 1, 3);
    grid->addWidget(StepLine(), row++, 0, 1, 5);
    // Step 4: autotune with the supply pressure.
    grid->addWidget(StepLabel("Step 4:"), row, 0);
    grid->addWidget(m_autoTune, row, 1);
    // Kept in a local because its visibility is set together with the pressure field's below.
    QLabel* supplyLabel = StepLabel("Supply Pressure");
    grid->addWidget(supplyLabel, row, 2);
    auto* supply = new QHBoxLayout;
    supply->addWidget(m_supply);
    supply->addWidget(m_unit);
    grid->addLayout(supply, row++, 3, 1, 2);
    grid->addWidget(StepLine(), row++, 0, 1, 5);
    // Step 5: report and backup.
    grid->addWidget(StepLabel("Step 5:"), row, 0);
    grid->addWidget(m_report, row++, 1, 1, 3);
    grid->setColumnStretch(4, 1);
    const bool supplyShown = m_model.Options().supplyShown;
    supplyLabel->setVisible(supplyShown);
    m_supply->setVisible(supplyShown);
    // The unit needs both conditions: without the pressure field it would stand alone in the row.
    m_unit->setVisible(supplyShown && unitShown);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("Apply"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // The signal is `clicked`, which Qt sends for a user's click but not for setChecked. The
    // redraw at the end of OnStepBox therefore does not call the handlers again. The boxes not
    // connected here reach the model with the next exchange.
    connect(m_setTag, &QCheckBox::clicked, this,
            [this] { OnStepBox(&PositionerWizardModel::OnSetTagAndDescriptor); });
    connect(m_setAirAction, &QCheckBox::clicked, this,
            [this] { OnStepBox(&PositionerWizardModel::OnSetAirAction); });
    // Both radios share one handler, since the exchange before it has already stored which of them
    // is checked.
    for (QRadioButton* radio : {m_airToOpen, m_airToClose}) {
        connect(radio, &QRadioButton::clicked, this,
                [this] { OnStepBox(&PositionerWizardModel::OnAirActionRadio); });
    }
}

// Reads the controls before the handler runs, for two reasons: the handler works on the current
// input, and the redraw afterwards overwrites the controls, so text typed since the last exchange
// would be lost. After a refused text neither the handler nor the redraw runs, which leaves the
// text in place for correcting.
void CSetupWizardDlg::OnStepBox(void (PositionerWizardModel::*handler)()) {
    if (!UpdateData(true)) {
        return;
    }
    (m_model.*handler)();
    UpdateData(false);
}

// `v` refers to the model's own values, so what is read here is at once visible to the model's
// handlers. Showing cannot fail and gives true.
bool CSetupWizardDlg::UpdateData(bool save) {
    PositionerWizardValues& v = m_model.Values();
    if (!save) {
        ShowText(*m_tag, v.tag, kWizardTagChars);
        ShowText(*m_message, v.message, kWizardMessageChars);
        ShowText(*m_descriptor, v.descriptor, kWizardDescriptorChars);
        CheckRadio(*m_airToOpen, *m_airToClose, v.airAction);
        m_setAirAction->setChecked(v.setAirAction);
        m_calibrate->setChecked(v.calibrateTravel);
        m_setTag->setChecked(v.setTag);
        m_autoTune->setChecked(v.autoTune);
        m_reset->setChecked(v.resetToDefaults);
        m_supply->setText(QString::fromStdString(v.supplyPressure));
        m_unit->setText(QString::fromStdString(v.unitName));
        m_report->setChecked(v.reportAndBackup);
        // The enables are redrawn with the values, so the inputs match the model's state after
        // each handler.
        ShowEnables();
        return true;
    }
    // The exchange's order: a refused text leaves the later values as they were.
    if (!ReadText(*m_tag, v.tag, kWizardTagChars) ||
        !ReadText(*m_message, v.message, kWizardMessageChars) ||
        !ReadText(*m_descriptor, v.descriptor, kWizardDescriptorChars)) {
        return false;
    }
    // With neither radio checked this gives -1, the same number CheckRadio shows as no choice, so
    // an open choice survives a read followed by a redraw.
    v.airAction = m_airToOpen->isChecked() ? 0 : m_airToClose->isChecked() ? 1 : -1;
    v.setAirAction = m_setAirAction->isChecked();
    v.calibrateTravel = m_calibrate->isChecked();
    v.setTag = m_setTag->isChecked();
    v.autoTune = m_autoTune->isChecked();
    v.resetToDefaults = m_reset->isChecked();
    // The pressure goes over as typed; neither its length nor its being a number is checked in
    // this exchange.
    v.supplyPressure = m_supply->text().toStdString();
    // The label only shows what the model gave it, so reading it back returns the same unit name,
    // also while the label is hidden.
    v.unitName = m_unit->text().toStdString();
    v.reportAndBackup = m_report->isChecked();
    return true;
}

// Only greys the inputs out. A disabled field keeps its content, and UpdateData(true) still reads
// it.
void CSetupWizardDlg::ShowEnables() {
    const PositionerWizardEnables& e = m_model.Enables();
    for (QLineEdit* edit : {m_tag, m_descriptor, m_message}) {
        edit->setEnabled(e.texts);
    }
    m_airToOpen->setEnabled(e.radios);
    m_airToClose->setEnabled(e.radios);
    m_reset->setEnabled(e.reset);
    m_supply->setEnabled(e.supply);
}

// The model goes first, so that whatever it sets in its values is part of the first drawing.
void CSetupWizardDlg::OnInitDialog() {
    m_model.OnInitDialog();
    UpdateData(false);
}

// The window stays open when a text is refused or the model declines. Nothing is redrawn in either
// case, so the user's entries remain as typed.
void CSetupWizardDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    if (m_model.OnOK()) {
        EndDialog(IDOK);
    }
}

// DoModal returns only when the dialog has ended, so the dialog can live on the stack and hold a
// reference to `model`. Any result other than IDOK counts as not applied.
bool ShowSetupWizard(PositionerWizardModel& model, std::function<void(int topic)> showHelp,
                     bool unitShown, QWidget* parent) {
    CSetupWizardDlg dialog(model, std::move(showHelp), unitShown, parent);
    return dialog.DoModal() == IDOK;
}

std::optional<PositionerWizardValues> RunSetupWizard(SetupDevice& device,
                                                     PositionerWizardOptions options,
                                                     const std::string& unitName,
                                                     std::function<void(int topic)> showHelp,
                                                     bool unitShown, QWidget* parent) {
    PositionerWizardModel model(device, std::move(options));
    // Set before the dialog runs, because its first drawing copies the unit name into the label.
    model.Values().unitName = unitName;
    if (!ShowSetupWizard(model, std::move(showHelp), unitShown, parent)) {
        return std::nullopt;
    }
    // Returned as a copy, since the model ends with this call.
    return model.Values();
}

}  // namespace kv::appkit
