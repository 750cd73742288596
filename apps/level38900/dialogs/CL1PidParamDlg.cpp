/*
 * Shows five controller parameters as text and turns them back into device counts on OK. The
 * constructor reads the counts and has LevelPidTextsOf format them; Apply collects the texts and
 * leaves parsing, ranges and scaling to CheckLevelPidEntry. m_values changes when that check
 * passes, so a refused entry leaves it as it was.
 */
#include "dialogs/CL1PidParamDlg.h"

#include <QFormLayout>
#include <cmath>

#include "controls/CRangeEdit.h"
#include "kv/platform/Notifier.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"

namespace kv::level38900 {

namespace {

struct PidEditShape {
    const char* label;
    const char* variable;
    int wholeDigits;  // negative: no sign
    int decimals;
};
// P 2.2, I 3.1, D 4 digits, Kd 3 digits, all without sign; Beta one digit with sign.
constexpr std::array<PidEditShape, 5> kPidEdits{{{"P", "P", -2, 2},
                                                 {"I (s)", "I", -3, 1},
                                                 {"D (ms)", "D", -4, 0},
                                                 {"Kd", "Kd", -3, 0},
                                                 {"Beta", "Beta", 1, 0}}};

// Rounds to the nearest count; a plain cast would turn 24.999 into 24.
std::int32_t DeviceCount(const char* name) {
    return static_cast<std::int32_t>(std::lround(kv::pallas::DeviceFloat(name)));
}

}  // namespace

CL1PidParamDlg::CL1PidParamDlg(QWidget* parent)
    : LevelControllerDialog(tr("PID Parameters Setting"), QStringLiteral("dialog139"), parent) {
    auto* form = new QFormLayout;
    // One index ties kPidEdits, kEditIds, m_edits and the texts together, and Edit() casts a
    // LevelPidField to it, so the order P, I, D, Kd, Beta must match everywhere.
    for (std::size_t i = 0; i < kPidEdits.size(); ++i) {
        auto* edit = new CRangeEdit(kPidEdits[i].wholeDigits, kPidEdits[i].decimals, this);
        edit->setObjectName(QStringLiteral("edit%1").arg(kEditIds[i]));
        form->addRow(QString::fromLatin1(kPidEdits[i].label), edit);
        m_edits[i] = edit;
    }
    Body()->addLayout(form);
    const LevelPidValues device{DeviceCount("P"), DeviceCount("I"), DeviceCount("D"),
                                DeviceCount("Kd"), DeviceCount("Beta")};
    const LevelPidTexts texts = LevelPidTextsOf(device);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_edits[i]->SetNumericText(QString::fromStdString(texts[i]));
    }
}

bool CL1PidParamDlg::Apply() {
    LevelPidTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = m_edits[i]->text().toStdString();
    }
    const LevelPidCheck check = CheckLevelPidEntry(texts);
    if (check.refusal) {
        // A missing number names its field for the focus; a range refusal may concern several
        // fields and names none.
        Refuse(*check.refusal, check.focus ? Edit(*check.focus) : nullptr);
        return false;
    }
    // This warning does not refuse the entry: after the message the values are stored and the
    // dialog closes.
    if (check.allZeroWarning) {
        LevelMessageBox(std::string(kLevelPidAllZeroText), MB_OK | MB_ICONWARNING);
    }
    m_values = check.values;
    return true;
}

}  // namespace kv::level38900
