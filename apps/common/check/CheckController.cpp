/*
 * Passes the page's events to the model and shows what comes of them through the view. While the
 * page is active, each tick asks the model for the next period and sets the timer again with it.
 * The enabled flag is kept here as well as passed on, so EnableControls may be called before
 * OnInitDialog, which then applies the stored flag to the entry.
 */
#include "check/CheckController.h"

namespace kv::appkit {

CheckController::CheckController(CheckView& view, const std::vector<CheckField>& fields,
                                 CheckDevice& device, CheckOptions options)
    : m_view(view), m_model(fields, device, options) {}

bool CheckController::OnInitDialog(int pictureId, bool startFailed) {
    m_view.ShowPicture(pictureId);
    if (startFailed) {
        return false;
    }
    m_model.OnInitDialog();
    EnableControls(m_enabled);
    m_view.LightIPLamp(false);
    m_view.ShowReadings(m_model.Readings());
    m_view.ClearSetIP();
    return true;
}

void CheckController::OnSetActive() {
    if (TimerAllowed()) {
        m_view.SetTimer(m_model.Options().timerId, m_model.Options().period);
    }
}

void CheckController::OnKillActive() {
    m_view.KillTimer(m_model.Options().timerId);
}

void CheckController::OnTimer(int id) {
    const int timer = m_model.Options().timerId;
    if (id != timer) {
        return;
    }
    if (!TimerAllowed()) {
        m_view.KillTimer(timer);
        return;
    }
    // Empty while the display code is the no-answer one: the timer is not set again and the
    // read-outs keep their last texts.
    const std::optional<CheckPageModel::Tick> tick = m_model.OnTimer();
    if (!tick) {
        return;
    }
    m_view.SetTimer(timer, tick->period);
    if (tick->readings) {
        m_view.ShowReadings(*tick->readings);
    }
}

void CheckController::OnSetIP(const std::string& entry) {
    if (m_model.SetIP(entry)) {
        m_view.LightIPLamp(true);
    }
}

void CheckController::OnUnSetIP() {
    m_model.UnSetIP();
    // A release the device refused leaves the I/P held, and the lamp says so.
    m_view.LightIPLamp(m_model.IPSet());
}

void CheckController::UnsetIPIfSet() {
    if (m_model.IPSet() && m_model.Initialised()) {
        OnUnSetIP();
    }
}

void CheckController::EnableControls(bool enable) {
    m_enabled = enable;
    m_model.EnableControls(enable);
    // The model also weighs the user level, so the entry can stay disabled though the sheet
    // switched the page on.
    if (m_model.Initialised()) {
        m_view.EnableSetIP(m_model.Editable());
    }
    if (!TimerAllowed()) {
        m_view.KillTimer(m_model.Options().timerId);
    }
}

}  // namespace kv::appkit
