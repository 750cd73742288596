#pragma once
// The thin window of CtrlParamModel ("Controller Parameters"): the PID, limit and flag controls,
// the identity, Apply and Apply PID; its Tools menu and pop-up menu come from the model. UI
// thread only.

#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "controller/ControllerPageHooks.h"
#include "controller/CtrlParamModel.h"
#include "ui/PropertyPage.h"
#include "ui/WaitCursor.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::appkit {

class CtrlParamPage final : public kv::ui::PropertyPage, private CtrlParamView {
    Q_OBJECT

public:
    // `device` outlives the page.
    CtrlParamPage(ControllerDevice& device, ControllerPageHooks hooks,
                  CtrlParamOptions options = kGlmxCtrlParamOptions, QWidget* parent = nullptr);
    ~CtrlParamPage() override;

    CtrlParamModel& Model() { return *m_model; }
    // The offline start loaded no data: the page sets nothing up.
    void SetStartAborted(bool aborted) { m_startAborted = aborted; }
    void BuildToolsMenu(QMenu& tools);

protected:
    void OnInitDialog() override;
    void OnHelp() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool ControlsToFields(CtrlParamFields& fields) override;
    void FieldsToControls(const CtrlParamFields& fields) override;
    void ShowIdentity(const ControllerIdentity& identity) override;
    void EnableEditing(bool editable) override;
    void SetWaitCursor(bool on) override;
    void BuildLayout();
    QLineEdit* AddEdit(QGridLayout* grid, const char* name, const QString& label, int row,
                       int column);

    ControllerPageHooks m_hooks;
    std::unique_ptr<CtrlParamModel> m_model;
    bool m_startAborted = false;
    std::optional<kv::ui::WaitCursor> m_waitCursor;
    // P, I, derivative time, derivative gain, beta, ratio gain, ratio bias, setpoint low limit,
    // setpoint high limit, low alarm, high alarm, reset bias, rate limit, dead zone.
    std::array<QLineEdit*, 14> m_edits{};
    std::array<QLabel*, 5> m_units{};
    std::array<QLineEdit*, 5> m_identity{};
    QButtonGroup* m_derivativeSource = nullptr;
    QButtonGroup* m_alarmType = nullptr;
    QButtonGroup* m_action = nullptr;
    QCheckBox* m_ratio = nullptr;
    QCheckBox* m_tracking = nullptr;
    QCheckBox* m_freeze = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_applyPid = nullptr;
};

}  // namespace kv::appkit
