#pragma once
// The Configuration page of Orlent GLMX: identification, polling address, service, mounting,
// action, language, button lock and password, failsafe current, alarms and their delays, and the
// controller group, with Apply and the page's Tools and pop-up menu, over GlmxConfigModel. The
// sheet reaches it through GlmxPageOps. UI thread only.

#include <memory>
#include <vector>

#include "configure/GlmxConfigModel.h"
#include "sheet/GlmxDataPage.h"
#include "sheet/GlmxPageFlow.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::glmx {

class GlmxPages;

class GlmxConfigPage final : public GlmxDataPage,
                             public GlmxConfigView,
                             public GlmxModelPageOps<GlmxConfigModel> {
    Q_OBJECT

public:
    explicit GlmxConfigPage(GlmxPages& pages);
    ~GlmxConfigPage() override;

    GlmxConfigModel& Model() { return *m_model; }
    void OnApplyButton();

    // GlmxPageOps: the model's, and the page's Tools menu.
    using GlmxModelPageOps<GlmxConfigModel>::IsModified;
    using GlmxModelPageOps<GlmxConfigModel>::EnableControls;
    void BuildToolsMenu(QMenu& tools) override { FillPageMenu(tools); }

protected:
    GlmxConfigModel& PageModel() const override { return *m_model; }
    void OnInitDialog() override;
    void OnSetActive() override;

private:
    QGroupBox* IdentityBox();
    QGroupBox* TransmitterBox();
    QGroupBox* AlarmBox();
    QGroupBox* ControllerBox();
    void ConnectChanges();
    void Check(QCheckBox* box, void (GlmxConfigModel::*handler)());
    GlmxConfigValues Choices(const GlmxConfigValues& values) const;

    // GlmxConfigView
    std::optional<GlmxConfigValues> ReadValues(const GlmxConfigValues& values,
                                               bool report) override;
    GlmxConfigValues ReadChoices(const GlmxConfigValues& values) override;
    void ShowValues(const GlmxConfigValues& values) override;
    void ShowInfo(const GlmxTagData& info) override;
    void ShowControls(const GlmxConfigShown& shown) override;
    void ShowLevelUnits(const std::string& text) override;
    void EnableControls(bool editing, bool pollingAddress) override;
    void EnableApply(bool enable) override;
    void SetWaitCursor(bool on) override { SwitchWaitCursor(on); }
    void UpdateTagData() override;

    std::unique_ptr<GlmxConfigModel> m_model;
    // The page's own ShowValues changes the fields: no change is counted for those.
    bool m_showing = false;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QLineEdit* m_polling;
    QComboBox* m_mode;
    QComboBox* m_mounting;
    QComboBox* m_action;
    QComboBox* m_language;
    QCheckBox* m_lock;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QCheckBox* m_failsafeOn;
    QLineEdit* m_failsafe;
    QCheckBox* m_lowAlarmOn;
    QLineEdit* m_lowAlarm;
    QLabel* m_lowUnits;
    QCheckBox* m_highAlarmOn;
    QLineEdit* m_highAlarm;
    QLabel* m_highUnits;
    QLabel* m_time1Label;
    QLineEdit* m_time1;
    QCheckBox* m_delayEnabled;
    QLabel* m_time2Label;
    QLineEdit* m_time2;
    QGroupBox* m_controllerBox;
    QCheckBox* m_controllerEnable;
    QLineEdit* m_lowSetpoint;
    QLineEdit* m_highSetpoint;
    QLineEdit* m_initialSetpoint;
    QComboBox* m_setpointUnit;
    QLineEdit* m_rate;
    // The controller's items with their labels, shown together.
    std::vector<QWidget*> m_controllerItems;
    QPushButton* m_factoryEnable;
};

}  // namespace kv::glmx
