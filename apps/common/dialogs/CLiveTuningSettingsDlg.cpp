/*
 * Shows the stored live tuning settings and writes them back on Apply. OnInitDialog loads them
 * through the model into the check box and the hidden limit edit, and OnOK reads both controls and
 * passes them to the model, which can refuse with a message. The hidden edit thus carries the
 * stored limit from loading to saving.
 */
#include "dialogs/CLiveTuningSettingsDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "helpers/NumericEntry.h"

namespace kv::appkit {

namespace {

constexpr char kLiveSettingsExplanation[] =
    "Selecting Live Tuning will provide an extra button in the Calibration Screen. This Live "
    "Tuning feature simplifies the task of adjusting the tuning parameters of the JVP II XR. ";
constexpr char kLiveSettingsWarning[] =
    "WARNING:  Changing values while the process is running is NOT recommended. Only "
    "experienced and skilled users should conduct Live Tuning.";

QLabel* LiveSettingsLabel(const char* text) {
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setWordWrap(true);
    return label;
}

}  // namespace

CLiveTuningSettingsDlg::CLiveTuningSettingsDlg(std::filesystem::path settingsFile,
                                               std::string section, QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(std::move(settingsFile), std::move(section)),
      m_enable(Named(new QCheckBox(QStringLiteral("Enable Live Tuning")), kIdEnable)),
      m_maxChange(Named(new QLineEdit, kIdMaxChange)) {
    setObjectName(QStringLiteral("liveTuningSettingsDialog"));
    setWindowTitle(QStringLiteral("Live Tuning Settings"));
    // The change limit is kept but not offered: the wizard's limit is a fixed factor.
    auto* limitLabel = new QLabel(QStringLiteral("Change Limit"));
    auto* limitUnit = new QLabel(QStringLiteral("% of Orginal Value"));
    auto* limit = new QHBoxLayout;
    limit->addWidget(limitLabel);
    limit->addWidget(m_maxChange);
    limit->addWidget(limitUnit);
    // The casts give the list one element type, which the loop needs because the labels and the
    // edit are different widget classes.
    for (QWidget* hidden : {static_cast<QWidget*>(limitLabel), static_cast<QWidget*>(limitUnit),
                            static_cast<QWidget*>(m_maxChange)}) {
        hidden->hide();
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("Apply"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LiveSettingsLabel(kLiveSettingsExplanation));
    layout->addWidget(m_enable);
    layout->addLayout(limit);
    layout->addWidget(LiveSettingsLabel(kLiveSettingsWarning));
    layout->addLayout(buttons);
    setMinimumWidth(360);
    // `clicked` comes from the user and not from setChecked, so OnInitDialog has to set the edit's
    // enabled state itself.
    connect(m_enable, &QCheckBox::clicked, this, [this] { OnEnableLiveTuning(); });
}

// The file is read at each opening, not in the constructor, so the dialog starts from what is
// stored at that moment.
void CLiveTuningSettingsDlg::OnInitDialog() {
    const LiveTuningSettings settings = m_model.Load();
    m_enable->setChecked(settings.enabled);
    m_maxChange->setText(QString::number(settings.maxChange));
    m_maxChange->setEnabled(settings.enabled);
}

// Changes the enabled state only; the limit's text stays and is still read on Apply when live
// tuning is switched off.
void CLiveTuningSettingsDlg::OnEnableLiveTuning() {
    m_maxChange->setEnabled(m_enable->isChecked());
}

// The limit is parsed although it is hidden, since the model is given both settings together. With
// 25 stored, the edit gets "25" at the opening and 25 goes back unchanged.
void CLiveTuningSettingsDlg::OnOK() {
    const std::optional<std::int32_t> maxChange =
        kv::devframework::ParseIntegerEntry(m_maxChange->text().toStdString());
    if (!maxChange) {
        ShowMessage(kv::devframework::kIntegerEntryMessage);
        return;
    }
    // An empty result means the settings were accepted; a message means they were refused, and the
    // dialog stays open with the entries in place.
    if (const auto message = m_model.Apply({m_enable->isChecked(), *maxChange})) {
        ShowMessage(*message);
        return;
    }
    EndDialog(IDOK);
}

}  // namespace kv::appkit
