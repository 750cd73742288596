#pragma once
// Controller Output Setting: the loop current to set, typed in mA (3 whole digits, 2 decimals)
// or dragged on the gauge, with its percent of the output range ("Output Current LRV" to
// "Output Current URV"). Typing moves the pointer only from 4 to 20 mA; OK decides by the
// output range. The gauge's bar follows the pointer one second after it stops. UI thread only.

#include <QTimer>

#include "dialogs/LevelControllerDialog.h"
#include "dialogs/LevelControllerEntry.h"

namespace kv::ui {
class LinearGauge;
}

namespace kv::level38900 {

class CRangeEdit;

class CL1CtrlOutputDlg : public LevelControllerDialog {
    Q_OBJECT

public:
    static constexpr int kPercentId = 1051;
    static constexpr int kCurrentId = 1052;
    static constexpr int kGaugeId = 7422;
    static constexpr int kBarDelayMs = 1000;

    explicit CL1CtrlOutputDlg(QWidget* parent = nullptr);

    // The gauge's pointer report (a drag, or the pointer put by typing).
    void OnPointerChange(int index, double position);
    // The accepted entry, for "Output Current", "Signal" and "Signal Percent".
    const LevelOutputCheck& Output() const { return m_output; }
    kv::ui::LinearGauge* Gauge() const { return m_gauge; }
    const QTimer& BarTimer() const { return m_barTimer; }

protected:
    bool Apply() override;

private:
    void OnCurrentChange();

    QLineEdit* m_percent;
    CRangeEdit* m_current;
    kv::ui::LinearGauge* m_gauge;
    QTimer m_barTimer;
    double m_low = 0;
    double m_high = 0;
    // The pointer's last move came from the mA edit or the set-up: its report keeps the mA text.
    bool m_typed = true;
    LevelOutputCheck m_output;
};

}  // namespace kv::level38900
