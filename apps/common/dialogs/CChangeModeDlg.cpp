#include "dialogs/CChangeModeDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

constexpr const char* kRadioTexts[] = {"Normal", "Manual", "Setup"};
constexpr const char* kRadioNames[] = {"normalRadio", "manualRadio", "setupRadio"};

}  // namespace

CChangeModeDlg::CChangeModeDlg(const ModeChoices& choices, ChangeModeOptions options,
                               QWidget* parent)
    : QDialog(parent), m_options(std::move(options)) {
    setWindowTitle(QStringLiteral("Change Mode"));
    setObjectName(QStringLiteral("changeModeDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose Mode"), this));
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(kRadioTexts[i]), this);
        m_radios[i]->setObjectName(QString::fromUtf8(kRadioNames[i]));
        m_radios[i]->setEnabled(choices.enabled[i]);
        group->addButton(m_radios[i], static_cast<int>(i));
        layout->addWidget(m_radios[i]);
    }
    if (choices.selection != kNoSelection) {
        Radio(choices.selection)->setChecked(true);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangeModeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangeModeDlg::reject);
    layout->addWidget(buttons);
}

void CChangeModeDlg::accept() {
    int selection = kNoSelection;
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        if (m_radios[i]->isChecked()) {
            selection = static_cast<int>(i);
        }
    }
    m_chosenMode = ModeOfSelection(selection);
    QDialog::accept();
}

void CChangeModeDlg::reject() {
    m_chosenMode = kNoMode;
    QDialog::reject();
}

void CChangeModeDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (m_options.helpTopic != 0 && m_options.showHelp) {
            m_options.showHelp(m_options.helpTopic);
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

int ChooseMode(const ModeChoices& choices, ChangeModeOptions options, QWidget* parent) {
    CChangeModeDlg dialog(choices, std::move(options), parent);
    return kv::ui::RunModal(dialog) == QDialog::Accepted ? dialog.ChosenMode() : kNoMode;
}

}  // namespace kv::appkit
