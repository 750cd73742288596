#pragma once
// The Extended Signature Preference dialog over SigPreferenceModel: the test method ("Standard"
// or "High Resolution") and "Smooth Diagnostics Curve". Apply writes both settings and closes
// with IDOK; Cancel writes nothing. UI thread only.

#include <cstdint>
#include <filesystem>

#include "diagnostics/SigPreferenceModel.h"
#include "dialogs/DialogBase.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kv::appkit {

class CExtSigPrefDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 209;
    static constexpr int kIdDisplayResult = 1289;
    static constexpr int kIdSmooth = 1290;
    static constexpr int kIdThreshold = 1291;
    static constexpr int kIdStandard = 1292;
    static constexpr int kIdHighResolution = 1293;

    // `optionConfig1`: byte 1 of the device's "OptionConfig".
    CExtSigPrefDlg(std::filesystem::path settingsFile, int firmwareVersion,
                   std::uint8_t optionConfig1, QWidget* parent = nullptr);

    const SigPreference& Preference() const { return m_preference; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::filesystem::path m_settingsFile;
    int m_firmwareVersion;
    std::uint8_t m_optionConfig1;
    SigPreference m_preference;
    QRadioButton* m_standard;
    QRadioButton* m_highResolution;
    QCheckBox* m_smooth;
    QCheckBox* m_displayResult;
    QLineEdit* m_threshold;
};

}  // namespace kv::appkit
