#pragma once
// The modal dialog "Calibration Tools" (dialog 69) that the Advanced Setup page opens: the 4 mA
// and 20 mA trims of the primary or secondary output, a fixed output current for a loop check,
// the coupling value with its lamp, and the reset of the output calibrations to factory values.
// A thin window over CalibrationToolsModel: it reads and shows the entries, enables the controls
// the model names, and runs the coupling poll (199 every 1000 ms) on its own command worker. When
// the window goes, the poll stops and a procedure still running returns the output to normal.
// Enter moves the focus on (except on a button); F1 opens help topic 18. UI thread only.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "caltools/CalibrationToolsModel.h"
#include "exchange/LevelValueExchange.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv::appkit {
class HartValueControl;
}
namespace kv::ui {
class IndicatorLamp;
}

namespace kv::level38900 {

class CL1CalibrationToolsDlg final : public QDialog,
                                     public CHartCmdWorkerUi<CL1CalibrationToolsDlg>,
                                     private CalibrationToolsHost {
    Q_OBJECT

public:
    static constexpr int IDD = 69;
    static constexpr int kHelpTopic = 18;
    static constexpr int kTimerId = 1;

    explicit CL1CalibrationToolsDlg(QWidget* parent = nullptr);
    ~CL1CalibrationToolsDlg() override;

    CalibrationToolsModel& Model() { return m_model; }
    // The control with the given number; null for an unknown one.
    QWidget* Control(int id) const;
    kv::ui::IndicatorLamp* Lamp() const { return m_lamp; }
    QTimer* Timer() const { return m_timer; }
    // Where F1 shows its topic (the program's help by default).
    void SetHelpFunction(std::function<void(int topic)> show) { m_showHelp = std::move(show); }

    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;
    // The opening (OnInitDialog): run by the constructor's owner before the dialog shows.
    void OnInitDialog();
    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool TakeEntries(CalibrationToolsEntries& entries) override;
    void ShowEntries(const CalibrationToolsEntries& entries, bool polledOnly) override;
    void ShowEnables(const CalibrationToolsEnables& enables) override;
    void Focus(int control) override;
    void ShowLamp(bool lit, std::uint32_t colour) override;
    void SetCouplingButtonText(std::string_view text) override;
    void StartCouplingPoll() override;
    void StopCouplingPoll() override;

    void BuildLayout();
    QWidget* BuildSignalGroup();
    QWidget* BuildTrimGroup();
    QWidget* BuildCurrentGroup();
    QWidget* BuildCouplingGroup();
    QWidget* BuildResetGroup();
    QPushButton* AddButton(int id, const char* text, QWidget* parent);
    QLineEdit* AddEdit(int id, QWidget* parent);
    QCheckBox* AddCheck(int id, const char* text, QWidget* parent);
    // Connects a button to a model action, guarded.
    template <class Action>
    void OnClick(QPushButton* button, const char* where, Action action);
    // The window ends once: the timer stops, the model ends the poll and the procedure.
    void EndWindow();

    CalibrationToolsModel m_model;
    LevelValueExchange m_exchange{ExchangeOwner::CalibrationTools};
    std::map<int, QWidget*> m_controls;
    QButtonGroup* m_signal = nullptr;
    QLineEdit* m_fixedCurrent = nullptr;
    QLineEdit* m_fourMaReading = nullptr;
    QLineEdit* m_twentyMaReading = nullptr;
    QLineEdit* m_coupling = nullptr;
    QPushButton* m_couplingButton = nullptr;
    QCheckBox* m_resetAll = nullptr;
    QCheckBox* m_resetPrimary = nullptr;
    QCheckBox* m_resetSecondary = nullptr;
    kv::ui::IndicatorLamp* m_lamp = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<kv::appkit::HartValueControl> m_couplingValue;
    std::function<void(int topic)> m_showHelp;
    bool m_ended = false;
};

// Runs the dialog modally with `parent` as its parent window.
void RunCalibrationToolsDialog(QWidget* parent);

}  // namespace kv::level38900
