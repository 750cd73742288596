#pragma once
// The Live Tuning Settings dialog over LiveTuningSettingsModel: "Enable Live Tuning" and the
// (hidden) change limit; Apply writes both and closes, a limit outside 1..100 keeps it open with
// its message. UI thread only.

#include <filesystem>
#include <string>

#include "dialogs/DialogBase.h"
#include "positioner/LiveTuningModel.h"

class QCheckBox;
class QLineEdit;

namespace kv::appkit {

class CLiveTuningSettingsDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 208;
    static constexpr int kIdEnable = 1280;
    static constexpr int kIdMaxChange = 1282;

    CLiveTuningSettingsDlg(std::filesystem::path settingsFile, std::string section,
                           QWidget* parent = nullptr);

    void OnEnableLiveTuning();

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    LiveTuningSettingsModel m_model;
    QCheckBox* m_enable;
    QLineEdit* m_maxChange;
};

}  // namespace kv::appkit
