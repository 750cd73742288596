#pragma once
// Burst Settings of Orlent JVP II XR (dialog 215): the burst mode, the burst command and the
// four burst variables as list indexes. The caller (the Configure page) sets the indexes and
// m_editable before DoModal and copies the indexes back after IDOK; a read-only view has the
// lists disabled. Help opens topic 162. UI thread only.

#include <array>
#include <functional>

#include "dialogs/DialogBase.h"

class QComboBox;

namespace kv::jvp2xr {

class CBurstSettingsDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 215;
    static constexpr int kIdBurstMode = 1306;
    static constexpr int kIdBurstCommand = 1307;
    static constexpr int kIdFirstSlot = 1308;  // the four slots run to 1311
    static constexpr int kSlots = 4;
    static constexpr int kHelpTopic = 162;

    explicit CBurstSettingsDlg(QWidget* parent = nullptr,
                               std::function<void(int topic)> showHelp = {});

    int m_editable = 0;
    int m_burstMode = -1;
    int m_burstCommand = -1;
    std::array<int, kSlots> m_burstSlot{-1, -1, -1, -1};

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    QComboBox* m_mode;
    QComboBox* m_command;
    std::array<QComboBox*, kSlots> m_slots{};
    std::function<void(int)> m_showHelp;
};

}  // namespace kv::jvp2xr
