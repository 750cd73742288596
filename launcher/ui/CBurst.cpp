/*
 * Builds the burst mode dialog in code and reads the user's pick back from its radio buttons. A
 * button's id is its index in kChoiceTexts; the preselection, the enabling by command revision and
 * Choice() work with these same numbers.
 */
#include "ui/CBurst.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "core/BurstModeControl.h"
#include "dialogs/DialogBase.h"

namespace {

// Order matters: the index is the button id and is added to kFirstChoiceControl, so "Burst Mode -
// Cmd 9" has id 4 and control number 1264. OnInitDialog() looks buttons up by BurstChoice value,
// so that enum has to follow this order.
constexpr std::array<const char*, 6> kChoiceTexts = {
    "Burst Mode Off",         "Burst Mode - Cmd 1", "Burst Mode - Cmd 2",
    "Burst Mode - Cmd 3",     "Burst Mode - Cmd 9", "Burst Mode - Cmd 33",
};

}  // namespace

CBurst::CBurst(const std::string& tag, int choice, int commandRevision, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Burst Mode Control"));
    setObjectName(QStringLiteral("CBurst"));
    auto* layout = new QVBoxLayout(this);
    m_tag = new QLabel(QString::fromStdString(tag), this);
    m_tag->setObjectName(kv::dialogs::ControlName(kTagControl));
    layout->addWidget(m_tag);

    auto* box = new QGroupBox(QStringLiteral("Burst mode"), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_choices = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(kChoiceTexts.size()); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kChoiceTexts[i]), box);
        button->setObjectName(kv::dialogs::ControlName(kFirstChoiceControl + i));
        m_choices->addButton(button, i);
        boxLayout->addWidget(button);
    }
    layout->addWidget(box);
    // An id without a button, such as 6, gives null here, and the dialog opens with nothing
    // checked.
    if (QAbstractButton* preselected = m_choices->button(choice)) {
        preselected->setChecked(true);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Comes last because it looks up buttons that the loop above has put into m_choices.
    OnInitDialog(commandRevision);
}

void CBurst::OnInitDialog(int commandRevision) {
    using kv::launcher::BurstChoice;
    // Commands 9 and 33 exist from command revision 6 on; other revisions keep the template.
    if (commandRevision != kv::launcher::kCommandRevision5 &&
        commandRevision != kv::launcher::kCommandRevision6) {
        return;
    }
    const bool offered = commandRevision == kv::launcher::kCommandRevision6;
    for (const BurstChoice choice : {BurstChoice::Cmd9, BurstChoice::Cmd33}) {
        m_choices->button(static_cast<int>(choice))->setEnabled(offered);
    }
}

int CBurst::Choice() const {
    // checkedId() is -1 while no button is checked.
    const int id = m_choices->checkedId();
    return id < 0 ? kv::launcher::kNoBurstChoice : id;
}
