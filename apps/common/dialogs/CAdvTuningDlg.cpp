/*
 * Shows a set of tuning values in nine edits, a direction choice and an optional slot box, and
 * hands back what the user accepted. The model holds the values and the current slot; the controls
 * are filled from it on opening and on a slot change, and read back into it only by OK. OK reads
 * and checks before anything closes, so a refused entry leaves the dialog open. The options decide
 * which rows are shown, which check applies and whether closing restores just the slot or runs the
 * model's Close().
 */
#include "dialogs/CAdvTuningDlg.h"

#include <cstdint>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "helpers/NumericEntry.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

// Same order as the edits, their ids and AdvIntegerFields(); a change in one place must be made in
// all of them.
constexpr std::array<const char*, 9> kAdvEditLabels{"P (%)",
                                                    "I (1/10 s)",
                                                    "D (ms)",
                                                    "Padj (%)",
                                                    "Dead Zone (%)",
                                                    "Beta",
                                                    "Position Compensation Coefficient",
                                                    "Boost",
                                                    "Stroke Time (s)"};
constexpr std::array<const char*, 3> kAdvDirectionLabels{"Both Directions", "Open", "Closed"};
// Index into the nine edits, counted from 0, so this is the last one.
constexpr int kAdvStrokeTimeEdit = 8;
constexpr std::size_t kAdvGainEdits = 4;  // P, I, D, Padj

// The integer members in the order of the edits, the dead zone's place left empty.
std::array<int*, 9> AdvIntegerFields(TuningValues& v) {
    // The null at index 4 marks the dead zone, which is not an integer and is handled apart. The
    // pointers lead into v and are good only as long as it lives.
    return {&v.p,     &v.i,         &v.d, &v.padj, nullptr, &v.beta, &v.positionCompensation,
            &v.boost, &v.strokeTime};
}

// A failure carries either a text symbol to look up or, with a null symbol, its own fixed text.
std::string AdvFailureText(const TuningCheckFailure& failure) {
    if (failure.symbol == nullptr) {
        return failure.fixedText;
    }
    return std::string(kv::rc::ProgramText(failure.symbol));
}

}  // namespace

// Creates and arranges the controls only; OnInitDialog() fills them. Controls made without a
// parent get the dialog as theirs once their layouts are installed on it.
CAdvTuningDlg::CAdvTuningDlg(TuningVariables& variables, const TuningValues& values, bool editable,
                             QWidget* parent, AdvTuningOptions options)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(variables, values, editable),
      m_options(std::move(options)),
      m_slot(Named(new QComboBox, kIdSlot)) {
    setObjectName(QStringLiteral("advTuningDialog"));
    SetHelp(m_options.helpTopic, m_options.showHelp);
    setWindowTitle(QStringLiteral("Advanced Tuning Parameters"));
    auto* form = new QFormLayout;
    for (std::size_t n = 0; n < m_edits.size(); ++n) {
        m_edits[n] = Named(new QLineEdit, kIdEdits[n]);
        form->addRow(QString::fromLatin1(kAdvEditLabels[n]), m_edits[n]);
    }
    auto* directions = new QHBoxLayout;
    for (std::size_t n = 0; n < m_directions.size(); ++n) {
        m_directions[n] = Named(new QRadioButton(kAdvDirectionLabels[n]), kIdDirections[n]);
        m_directions[n]->setVisible(m_options.strokeTimeShown);
        directions->addWidget(m_directions[n]);
    }
    // Without the option the stroke time and its direction are kept but not shown.
    form->setRowVisible(m_edits[kAdvStrokeTimeEdit], m_options.strokeTimeShown);
    // P, I, D and Padj belong to the slots, so their rows go when there is no slot box.
    for (std::size_t n = 0; n < kAdvGainEdits; ++n) {
        form->setRowVisible(m_edits[n], m_options.withSlots);
    }
    for (int slot = 0; slot < kTuningSlotCount; ++slot) {
        // Items are added from 0 up, so an item's index is its slot number and needs no
        // conversion.
        m_slot->addItem(QString::number(slot));
    }
    auto* slotBox = Named(new QGroupBox(QStringLiteral("Slot:")), 1342);
    (new QVBoxLayout(slotBox))->addWidget(m_slot);
    slotBox->setVisible(m_options.withSlots);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = MakeButton(m_options.okButtonId, QStringLiteral("OK"), true);
    // A program's own OK id gets an explicit link to accept; for IDOK no extra link is made here.
    if (m_options.okButtonId != IDOK) {
        connect(ok, &QPushButton::clicked, this, &DialogBase::accept);
    }
    buttons->addWidget(ok);
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(slotBox, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(directions);
    layout->addLayout(buttons);
    // activated fires only on a choice by the user, so the setCurrentIndex() calls in this class
    // do not run the slot change handler.
    connect(m_slot, &QComboBox::activated, this, [this](int slot) { OnSelChangeSlot(slot); });
}

void CAdvTuningDlg::OnInitDialog() {
    m_slot->setCurrentIndex(m_model.Slot());
    ShowValues();
    EnableEdits();
}

// When the model refuses the slot, the edits keep their text; the enabled state is refreshed
// either way. Typed text is not read here, so a successful change replaces it with the new slot's
// values.
void CAdvTuningDlg::OnSelChangeSlot(int slot) {
    if (m_model.SelectSlot(slot)) {
        ShowValues();
    }
    EnableEdits();
}

void CAdvTuningDlg::OnOK() {
    // Only values the caller will take back are checked: a slot that cannot be edited is
    // handed back to nobody, and a box about its values would leave OK a dead end. A refused
    // set keeps the shown slot and the variables as they are, so the edits, the slot box and
    // the editable flag still agree when the user corrects the values and presses OK again;
    // the opening values go back only when the dialog really closes.
    if (m_options.closeRestoresSlotOnly && m_model.ReturnToOpeningSlot()) {
        // Another slot is shown: the opening slot's values are what OK checks and hands back.
        m_slot->setCurrentIndex(m_model.Slot());
        // Needed before ReadValues(), which would otherwise store the other slot's texts as the
        // opening slot's values.
        ShowValues();
        EnableEdits();
    }
    if (m_model.EditsEnabled()) {
        // ReadValues() has already shown its message and marked the entry.
        if (!ReadValues()) {
            return;
        }
        // With slots the whole tuning set is checked; without them the gain rows are hidden and
        // the check for the advanced parameters is used.
        const auto failure = m_options.withSlots ? ValidateTuning(m_model.Values())
                                             : ValidateAdvancedParameters(m_model.Values());
        if (failure) {
            ShowMessage(AdvFailureText(*failure));
            return;
        }
    }
    // A note, not a refusal: it appears for a stroke time other than 0, and closing goes on.
    if (m_options.strokeTimeNote != nullptr && m_model.Values().strokeTime != 0) {
        ShowMessage(m_options.strokeTimeNote);
    }
    // In the other mode the return to the opening slot was already made at the top.
    if (!m_options.closeRestoresSlotOnly) {
        m_model.Close();
    }
    EndDialog(IDOK);
}

// Gives the slot or the model's opening state back without reading the edits, so a bad entry
// cannot block Cancel.
void CAdvTuningDlg::OnCancel() {
    if (m_options.closeRestoresSlotOnly) {
        m_model.ReturnToOpeningSlot();
    } else {
        m_model.Close();
    }
    EndDialog(IDCANCEL);
}

void CAdvTuningDlg::ShowValues() {
    // A copy, because AdvIntegerFields() needs an object it can point into.
    TuningValues values = m_model.Values();
    const std::array<int*, 9> fields = AdvIntegerFields(values);
    for (std::size_t n = 0; n < m_edits.size(); ++n) {
        // Two decimals for the dead zone, so 0.5 is shown as 0.50.
        m_edits[n]->setText(fields[n] != nullptr ? QString::number(*fields[n])
                                                 : QString::asprintf("%.2f", values.deadZone));
    }
    for (std::size_t n = 0; n < m_directions.size(); ++n) {
        m_directions[n]->setChecked(static_cast<int>(n) == values.direction);
    }
}

// Works on a copy that starts from the model's values and stores it only when each integer edit
// parses. At the first bad one it shows a message, selects that text and returns false, with the
// model unchanged.
bool CAdvTuningDlg::ReadValues() {
    TuningValues values = m_model.Values();
    const std::array<int*, 9> fields = AdvIntegerFields(values);
    for (std::size_t n = 0; n < m_edits.size(); ++n) {
        const std::string text = m_edits[n]->text().toStdString();
        if (fields[n] == nullptr) {
            values.deadZone = DeadZoneFromText(text);
            continue;
        }
        const std::optional<std::int32_t> number = kv::devframework::ParseIntegerEntry(text);
        if (!number) {
            ShowMessage(kv::devframework::kIntegerEntryMessage);
            m_edits[n]->setFocus();
            m_edits[n]->selectAll();
            return false;
        }
        *fields[n] = *number;
    }
    // Stays -1 when no direction button is checked; otherwise it is the button's index, 1 for
    // "Open".
    values.direction = -1;
    for (std::size_t n = 0; n < m_directions.size(); ++n) {
        if (m_directions[n]->isChecked()) {
            values.direction = static_cast<int>(n);
        }
    }
    m_model.SetValues(values);
    return true;
}

// The model alone decides, so this has to follow each change of slot.
void CAdvTuningDlg::EnableEdits() {
    const bool enabled = m_model.EditsEnabled();
    for (QLineEdit* edit : m_edits) {
        edit->setEnabled(enabled);
    }
    for (QRadioButton* radio : m_directions) {
        radio->setEnabled(enabled);
    }
}

// Gives values only for OK on an editable set. Cancel, or OK on a set that was merely viewed,
// gives nullopt, so the caller has nothing to write back.
std::optional<TuningValues> RunAdvancedTuning(TuningVariables& variables,
                                              const TuningValues& values, bool editable,
                                              QWidget* parent, AdvTuningOptions options) {
    CAdvTuningDlg dialog(variables, values, editable, parent, std::move(options));
    if (dialog.DoModal() != IDOK || !dialog.Model().Editable()) {
        return std::nullopt;
    }
    return dialog.Model().Values();
}

}  // namespace kv::appkit
