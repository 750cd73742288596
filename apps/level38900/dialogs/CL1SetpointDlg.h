#pragma once
// Controller Setpoint Setting: the controller's local setpoint in setpoint units and in level
// units (the setpoint-units row hidden when the setpoint is not scaled), the present level, and
// a gauge over the level range with the setpoint as its pointer. The two edits convert into
// each other when they lose the focus; a drag fills both. OK accepts a level within the
// setpoint limits mapped onto the level range. The level is shown again every 500 ms.
// UI thread only.

#include <QTimer>

#include "dialogs/LevelControllerDialog.h"
#include "dialogs/LevelControllerEntry.h"

class QLabel;

namespace kv::ui {
class LinearGauge;
}

namespace kv::level38900 {

class CRangeEdit;

class CL1SetpointDlg : public LevelControllerDialog {
    Q_OBJECT

public:
    static constexpr int kSetpointId = 1338;
    static constexpr int kLevelId = 1336;
    static constexpr int kPositionId = 1237;
    static constexpr int kGaugeId = 7423;
    static constexpr int kRefreshMs = 500;

    explicit CL1SetpointDlg(QWidget* parent = nullptr);

    void OnPointerChange(int index, double position);
    void OnSetpointKillFocus();
    void OnLevelKillFocus();
    // The accepted setpoint in setpoint units, for "Change LocalSP" and "Local Setpoint".
    double Setpoint() const { return m_accepted; }
    const LevelSetpointScaling& Scaling() const { return m_scaling; }
    CRangeEdit* SetpointEdit() const { return m_setpoint; }
    CRangeEdit* LevelEdit() const { return m_level; }
    bool SetpointRowShown() const;
    kv::ui::LinearGauge* Gauge() const { return m_gauge; }

protected:
    bool Apply() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString Text(std::optional<double> value);
    void ShowPosition();

    CRangeEdit* m_setpoint;
    CRangeEdit* m_level;
    QLineEdit* m_position;
    QLabel* m_setpointLabel;
    QLabel* m_setpointUnits;
    kv::ui::LinearGauge* m_gauge;
    QTimer m_refresh;
    LevelSetpointScaling m_scaling;
    // The pointer's last move came from an edit: its report leaves the edits alone.
    bool m_editMoved = false;
    double m_accepted = 0;
};

}  // namespace kv::level38900
