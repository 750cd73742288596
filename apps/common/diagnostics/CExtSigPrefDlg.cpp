/*
 * Edits the signature preference held in a settings file. OnInitDialog loads it into m_preference
 * and from there into the controls; OnOK copies the two offered settings back and saves the whole
 * structure. The other fields travel through m_preference untouched, so saving writes them back as
 * they were loaded.
 */
#include "diagnostics/CExtSigPrefDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv::appkit {

namespace {
constexpr int kApplyButton = IDOK;  // "Apply" takes the OK path
}  // namespace

// The controls are created without a parent; adding them to the layouts below gives them one, and
// with it an owner.
CExtSigPrefDlg::CExtSigPrefDlg(std::filesystem::path settingsFile, int firmwareVersion,
                               std::uint8_t optionConfig1, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_settingsFile(std::move(settingsFile)),
      m_firmwareVersion(firmwareVersion),
      m_optionConfig1(optionConfig1),
      m_standard(Named(new QRadioButton(QStringLiteral("Standard")), kIdStandard)),
      m_highResolution(
          Named(new QRadioButton(QStringLiteral("High Resolution")), kIdHighResolution)),
      m_smooth(Named(new QCheckBox(QStringLiteral("Smooth Diagnostics Curve")), kIdSmooth)),
      m_displayResult(
          Named(new QCheckBox(QStringLiteral("Display available result")), kIdDisplayResult)),
      m_threshold(Named(new QLineEdit, kIdThreshold)) {
    setObjectName(QStringLiteral("extSigPrefDialog"));
    setWindowTitle(QStringLiteral("Extended Signature Preference"));
    auto* method = new QGroupBox(QStringLiteral("Test Method"));
    auto* methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(m_standard);
    methodLayout->addWidget(m_highResolution);
    // Kept for the settings they stand for; this dialog does not offer them.
    m_displayResult->hide();
    m_threshold->hide();
    // Added to the layout although hidden, so that the dialog owns and deletes it.
    auto* thresholdLabel = new QLabel(QStringLiteral("Threshold Percentage"));
    thresholdLabel->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(kApplyButton, QStringLiteral("Apply"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(method);
    layout->addWidget(m_smooth);
    layout->addWidget(m_displayResult);
    layout->addWidget(thresholdLabel);
    layout->addWidget(m_threshold);
    layout->addLayout(buttons);
}

void CExtSigPrefDlg::OnInitDialog() {
    m_preference = LoadSigPreference(m_settingsFile, m_firmwareVersion, m_optionConfig1);
    // Any test method other than 0 shows as High Resolution, and OnOK then stores it as 1.
    m_standard->setChecked(m_preference.testMethod == 0);
    m_highResolution->setChecked(m_preference.testMethod != 0);
    // Disabling does not change which method is checked; it only stops the user from picking
    // Standard.
    m_standard->setEnabled(m_preference.standardEnabled);
    m_smooth->setChecked(m_preference.smooth);
    m_displayResult->setChecked(m_preference.displayAvailableResult);
    m_threshold->setText(QString::number(m_preference.thresholdPercentage));
}

// The hidden check box and threshold edit are not read back.
void CExtSigPrefDlg::OnOK() {
    m_preference.testMethod = m_highResolution->isChecked() ? 1 : 0;
    m_preference.smooth = m_smooth->isChecked();
    if (!SaveSigPreference(m_settingsFile, m_preference)) {
        ShowMessage("The settings could not be written to " + m_settingsFile.string() + ".");
        // A failed write leaves the dialog open, so the user can try again or cancel.
        return;
    }
    EndDialog(IDOK);
}

}  // namespace kv::appkit
