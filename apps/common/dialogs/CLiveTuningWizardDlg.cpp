/*
 * Shows the device's four tuning values for editing and applies them through the model. Each edit
 * by the user compares the entries with the device's values and enables Apply only when the model
 * sees a change. OnOK then parses, validates and applies in that order, stopping at the first step
 * that fails, and closes the dialog only when the result is Done.
 */
#include "dialogs/CLiveTuningWizardDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "helpers/NumericEntry.h"
#include "kv/rc/ProgramTexts.h"
#include "ui/WaitCursor.h"

namespace kv::appkit {

namespace {

// Same order as kIdEdits and the members of LiveTuningEntries; edits, labels and values are
// matched by index.
constexpr std::array<const char*, 4> kLiveLabels{"P (%)", "I (1/10 s)", "D (ms)", "Padj (%)"};

// An entry still being typed: nothing or a sign alone.
bool LiveEntryStillTyping(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == QStringLiteral("-");
}

}  // namespace

CLiveTuningWizardDlg::CLiveTuningWizardDlg(LiveTuningDevice& device,
                                           LiveTuningWizardOptions options, QWidget* parent,
                                           LiveTuningRules rules)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(device, rules),
      m_options(std::move(options)),
      m_apply(MakeButton(IDOK, QStringLiteral("&Apply"), false)) {
    setObjectName(QStringLiteral("liveTuningWizardDialog"));
    SetHelp(m_options.helpTopic, m_options.showHelp);
    setWindowTitle(QStringLiteral("Live Tuning Wizard"));
    auto* group = new QGroupBox(QStringLiteral("PID Parameters"));
    auto* form = new QFormLayout(group);
    for (std::size_t n = 0; n < m_edits.size(); ++n) {
        m_edits[n] = Named(new QLineEdit, kIdEdits[n]);
        form->addRow(QString::fromLatin1(kLiveLabels[n]), m_edits[n]);
        // The first three edits share one handler. The last, Padj, is connected separately because
        // its entry may begin with a minus sign.
        if (n + 1 < m_edits.size()) {
            connect(m_edits[n], &QLineEdit::textEdited, this, [this] { OnChange1082(); });
        }
    }
    connect(m_edits.back(), &QLineEdit::textEdited, this, [this] { OnChange1083(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("&Cancel"), true));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

// setText does not emit textEdited, so filling the edits runs no change handler, and Apply has to
// be disabled here explicitly.
void CLiveTuningWizardDlg::OnInitDialog() {
    m_modified = false;
    const LiveTuningEntries values = m_model.DeviceValues();
    const std::array<int, 4> shown{values.p, values.i, values.d, values.padj};
    for (std::size_t n = 0; n < m_edits.size(); ++n) {
        m_edits[n]->setText(QString::number(shown[n]));
    }
    m_apply->setEnabled(false);
}

// While an edit holds no integer, ReadEntries gives nullopt and the model decides whether that
// counts as a change.
void CLiveTuningWizardDlg::OnChange1082() {
    m_modified = m_model.IsChanged(ReadEntries());
    m_apply->setEnabled(m_modified);
}

// Typing "-5" passes through "-", which is skipped and leaves Apply as it was; the comparison runs
// once "-5" is there.
void CLiveTuningWizardDlg::OnChange1083() {
    if (!LiveEntryStillTyping(m_edits.back()->text())) {
        OnChange1082();
    }
}

// All or nothing: a single edit without an integer gives nullopt, so callers never see a partly
// read set.
std::optional<LiveTuningEntries> CLiveTuningWizardDlg::ReadEntries() const {
    std::array<int, 4> read{};
    for (std::size_t n = 0; n < m_edits.size(); ++n) {
        const auto number = kv::devframework::ParseIntegerEntry(m_edits[n]->text().toStdString());
        if (!number) {
            return std::nullopt;
        }
        read[n] = *number;
    }
    return LiveTuningEntries{read[0], read[1], read[2], read[3]};
}

void CLiveTuningWizardDlg::OnOK() {
    const std::optional<LiveTuningEntries> entries = ReadEntries();
    if (!entries) {
        ShowMessage(kv::devframework::kIntegerEntryMessage);
        return;
    }
    if (const auto failure = m_model.Validate(*entries)) {
        ShowMessage(m_model.FailureText(*failure));
        return;
    }
    std::string message;
    LiveTuningWizardModel::ApplyResult result;
    {
        // The inner block ends the wait cursor before a message is shown.
        const kv::ui::WaitCursor wait;
        result = m_model.Apply(*entries, message);
    }
    // The message is shown whatever the result. Without Done the dialog stays open and the entries
    // remain for another try.
    if (!message.empty()) {
        ShowMessage(message);
    }
    if (result == LiveTuningWizardModel::ApplyResult::Done) {
        m_modified = false;
        m_apply->setEnabled(false);
        EndDialog(IDOK);
    }
}

}  // namespace kv::appkit
