#pragma once
// Orlent JVp4000's Calibrate page: Orlent Pallas's Maintenance page in its positioner form (the
// PID group, open stop adjustment, signal calibration, information fields, the page timer,
// Manual Find Stops, Set Mid Scale, and the store and write of the tuning values) with the
// positioner's own handlers: the tuning values loaded from the device, the gain checks on
// leaving the page and before Apply, Apply under the wait cursor, Advanced Parameters in the
// program's Advanced Tuning dialog, the open stop shown again after it was set, Run Find Stops
// and Run Auto Tune through the set-up task runner, and the page's own menus. UI thread only.

#include <vector>

#include "maintenance/MaintenancePage.h"
#include "maintenance/PageMenu.h"

namespace kv::jvp4000 {

class JvpTaskRunner;

class CQ2Cal : public kv::pallas::MaintenancePage {
    Q_OBJECT

public:
    explicit CQ2Cal(QWidget* parent = nullptr);

    // Reloads the information fields and the tuning values from the device variables; nothing
    // is modified afterwards.
    void LoadTuningValues();
    // The gain checks of the shown entries, each refusal in its box: true when not editable.
    bool ValidateTuning();
    // The Monitor page's displayed device mode.
    void SetDisplayedMode(int mode) { m_displayedMode = mode; }
    int DisplayedMode() const { return m_displayedMode; }
    // The set-up task runner of Run Find Stops and Run Auto Tune (not owned; none: the tasks
    // end as cancelled).
    void SetRunner(JvpTaskRunner* runner);

    std::vector<kv::pallas::PageMenuItem> MenuItems(bool tools) const;
    void BuildToolsMenu(QMenu& tools);

protected:
    void RunPositionerCommand(int id) override;
    void OnInitDialog() override;
    bool OnKillActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnApplyButton();
    void OnRunAutoTune();
    void OnOpenStopAdjustment();

    int m_displayedMode = 0;
};

}  // namespace kv::jvp4000
