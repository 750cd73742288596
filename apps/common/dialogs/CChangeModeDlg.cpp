/*
 * Offers a list of device modes as radio buttons and hands back the mode of the checked one. The
 * constructor for the three usual modes turns them into a list with NormalManualSetup and
 * delegates to the list constructor, which alone builds the widgets. m_radios and m_modes grow
 * together, so one index serves as the button id, the selection and the key to the mode. accept
 * stores the mode before the dialog closes, and ChooseMode reads it once the modal run is over.
 */
#include "dialogs/CChangeModeDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/DialogBase.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

// In the order of the selection index. NormalManualSetup reads this array and its texts with the
// index of choices.enabled, so a fourth entry there would need one here too.
constexpr const char* kRadioNames[] = {"normalRadio", "manualRadio", "setupRadio"};

std::vector<ModeRadio> NormalManualSetup(const ModeChoices& choices, const ModeRadioSet& set) {
    const char* texts[] = {set.normalText, "Manual", "Setup"};
    std::vector<ModeRadio> radios;
    for (std::size_t i = 0; i < choices.enabled.size(); ++i) {
        radios.push_back({texts[i], kRadioNames[i], ModeOfSelection(static_cast<int>(i), set),
                          choices.enabled[i]});
    }
    return radios;
}

}  // namespace

CChangeModeDlg::CChangeModeDlg(const ModeChoices& choices, ChangeModeOptions options,
                               QWidget* parent, const ModeRadioSet& radios)
    : CChangeModeDlg(NormalManualSetup(choices, radios), choices.selection, std::move(options),
                     parent) {}

CChangeModeDlg::CChangeModeDlg(const std::vector<ModeRadio>& radios, int selection,
                               ChangeModeOptions options, QWidget* parent)
    : QDialog(parent), m_options(std::move(options)) {
    setWindowTitle(QStringLiteral("Change Mode"));
    setObjectName(QStringLiteral("changeModeDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose Mode"), this));
    auto* group = new QButtonGroup(this);
    for (const ModeRadio& radio : radios) {
        auto* button = new QRadioButton(QString::fromStdString(radio.text), this);
        button->setObjectName(QString::fromStdString(radio.objectName));
        button->setEnabled(radio.enabled);
        // The id is the count before the push_back below: the first radio gets 0, the second 1,
        // the same as its place in m_radios and m_modes.
        group->addButton(button, static_cast<int>(m_radios.size()));
        layout->addWidget(button);
        m_radios.push_back(button);
        m_modes.push_back(radio.mode);
    }
    // Any index outside the list leaves all radios unchecked. The test also keeps Radio, which
    // uses at(), from throwing out of the constructor.
    if (selection >= 0 && selection < static_cast<int>(m_radios.size())) {
        Radio(selection)->setChecked(true);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangeModeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangeModeDlg::reject);
    layout->addWidget(buttons);
}

void CChangeModeDlg::accept() {
    int mode = kNoMode;
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        if (m_radios[i]->isChecked()) {
            mode = m_modes[i];
        }
    }
    // A refusal returns before m_chosenMode is set, so a later Cancel still gives kNoMode.
    if (m_options.confirm && !m_options.confirm(mode)) {
        return;
    }
    m_chosenMode = mode;
    QDialog::accept();
}

// Escape and the window's close button come here as well, since QDialog sends both through reject.
void CChangeModeDlg::reject() {
    m_chosenMode = kNoMode;
    QDialog::reject();
}

void CChangeModeDlg::keyPressEvent(QKeyEvent* event) {
    if (kv::dialogs::TakeHelpKey(*event, m_options.helpTopic, m_options.showHelp)) {
        return;
    }
    QDialog::keyPressEvent(event);
}

int ChooseMode(const ModeChoices& choices, ChangeModeOptions options, QWidget* parent,
               const ModeRadioSet& radios) {
    CChangeModeDlg dialog(choices, std::move(options), parent, radios);
    return kv::ui::RunModal(dialog) == QDialog::Accepted ? dialog.ChosenMode() : kNoMode;
}

int ChooseMode(const std::vector<ModeRadio>& radios, int selection, ChangeModeOptions options,
               QWidget* parent) {
    CChangeModeDlg dialog(radios, selection, std::move(options), parent);
    return kv::ui::RunModal(dialog) == QDialog::Accepted ? dialog.ChosenMode() : kNoMode;
}

}  // namespace kv::appkit
