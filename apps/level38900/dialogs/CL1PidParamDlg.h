#pragma once
// PID Parameters Setting: P, I (s), D (ms), Kd and Beta as the device holds them (P / 100,
// I / 10), with the Controller Monitor's checks on OK. The accepted counts stay in Values() for
// the trend page's write. UI thread only.

#include <array>

#include "dialogs/LevelControllerDialog.h"
#include "dialogs/LevelControllerEntry.h"

namespace kv::level38900 {

class CRangeEdit;

class CL1PidParamDlg : public LevelControllerDialog {
    Q_OBJECT

public:
    static constexpr std::array<int, 5> kEditIds{1064, 1065, 1066, 1067, 1068};

    explicit CL1PidParamDlg(QWidget* parent = nullptr);

    CRangeEdit* Edit(LevelPidField field) const {
        return m_edits[static_cast<std::size_t>(field)];
    }
    const LevelPidValues& Values() const { return m_values; }

protected:
    bool Apply() override;

private:
    std::array<CRangeEdit*, 5> m_edits{};
    LevelPidValues m_values;
};

}  // namespace kv::level38900
