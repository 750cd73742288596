#pragma once
// Orlent 38900's Trend page: the shared trend page with the transmitter's channels (see
// LevelTrend.h), the level unit beside the channels, the rescale to a changed level range, and
// the three controller buttons (setpoint, PID, output) shown with the controller function and
// enabled by the device mode. The sheet and the detached window each hold one. The set-up flag,
// the samples and the sampling state survive the page leaving the sheet (a page-set rebuild).
// UI thread only.

#include "sheet/LevelPageHooks.h"
#include "trend/CTrendPage.h"

class QLabel;
class QPushButton;

namespace kv::level38900 {

class LevelTrendPage : public kv::appkit::CTrendPage,
                       public TrendPageHooks,
                       public LevelPageMenu {
    Q_OBJECT

public:
    static constexpr int kSetpointButtonId = 1113;
    static constexpr int kPidButtonId = 1114;
    static constexpr int kOutputButtonId = 1115;
    static constexpr int kUnitsTextId = 1008;

    LevelTrendPage(kv::appkit::TrendHost& host, kv::appkit::TrendSetup setup,
                   QWidget* parent = nullptr);

    // Shows the controller controls with the controller function and enables the buttons by
    // "Device Mode" (setpoint in normal mode, PID in normal and setup mode, output in setup
    // mode); the Controller Setpoint channel is on exactly when the controller is.
    void ShowModeButtons(bool controller);
    bool WasSetUp() const { return m_setUp; }
    QPushButton* ControllerButton(int id) const;
    QLabel* UnitsText() const { return m_unitsText; }

    // The controller buttons: each opens its dialog and, when it ends with OK, writes the
    // entry (setpoint 191, PID 185, output 40 in setup mode and 2) and refreshes the
    // controller pages. False when there was nothing written or the write failed.
    bool OnSetpointButton();
    bool OnPidButton();
    bool OnOutputButton();

    // TrendPageHooks
    void RescaleLevelAxis() override;
    void AddSamples() override;
    void RefreshModeButtons() override;
    // LevelPageMenu: the trend commands replace the whole Tools menu.
    void BuildPageMenu(QMenu& tools) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    void OnDestroy() override;

private:
    void BuildControllerControls();
    void ShowUnitsText();

    QPushButton* m_setpointButton = nullptr;
    QPushButton* m_pidButton = nullptr;
    QPushButton* m_outputButton = nullptr;
    QLabel* m_unitsText = nullptr;
    bool m_setUp = false;
};

// Whether the sheet runs the controller page set.
bool LevelControllerOn();

class LevelPages;
class LevelSheet;
// The program's trend page in the Trend entry of `pages`, with `sheet` as its host; it becomes
// the current trend page.
LevelTrendPage* InstallLevelTrendPage(LevelPages& pages, LevelSheet& sheet);

}  // namespace kv::level38900
