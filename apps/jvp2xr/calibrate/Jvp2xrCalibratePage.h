#pragma once
// The Calibrate page of Orlent JVP II XR: the identity texts, the PID gains with Apply, Advanced
// Parameters and Live Tuning, the open stop adjustment, the input signal and pressure with
// their calibrations, and the page's Tools and context menus, over Jvp2xrCalibrateModel and
// Jvp2xrCalibrateCommands. UI thread only.

#include <functional>
#include <memory>

#include "calibrate/Jvp2xrCalibrateCommands.h"
#include "calibrate/Jvp2xrCalibrateModel.h"
#include "positioner/CalibratePageFrame.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::jvp2xr {

// What the page needs of the rest of the program.
struct CalibratePageLinks {
    // The Monitor's mode changes without questions (true when the device got there).
    std::function<bool()> setSetupMode;
    std::function<bool()> setNormalMode;
    // Manual Mode of the context menu, which the Monitor handles.
    std::function<void()> manualMode;
    std::function<void(int topic)> showHelp;
    // The program has no Configure page to read the tuning values: the page reads them before
    // its first display.
    bool readTuningAtStart = false;
};

class Jvp2xrCalibratePage final : public kv::appkit::CalibratePageFrame,
                                  public Jvp2xrCalibrateView,
                                  public CalibrateHooks {
    Q_OBJECT

public:
    explicit Jvp2xrCalibratePage(CalibratePageLinks links, QWidget* parent = nullptr);
    ~Jvp2xrCalibratePage() override;

    Jvp2xrCalibrateModel& Model() { return *m_model; }
    Jvp2xrCalibrateCommands& Commands() { return *m_commands; }
    // Runs a menu command of the page (CalibrateCommand ids).
    void OnCommand(int id);
    // The page's entries for the menu bar (`toolsMenu`) or the right-click pop-up.
    void BuildCalibrateMenu(QMenu& menu, bool toolsMenu);

    // CalibrateHooks, forwarded to the model.
    bool ValidateTuning() override { return m_model->ValidateTuning(); }
    bool IsTuningChanged() const override { return m_model->IsTuningChanged(); }
    void StoreTuningValues() override { m_model->StoreTuningValues(); }
    bool WriteTuning() override { return m_model->WriteTuning(); }
    void LoadTuningValues() override { m_model->LoadTuningValues(); }
    void EnableControls(bool enable) override { m_model->EnableControls(enable); }
    void LoadInfoFields() override { m_model->LoadInfoFields(); }
    void SetModeState(int displayCode) override { m_model->SetModeState(displayCode); }

private:
    CalibrateDialogs Dialogs();
    QWidget* IdentityBox();
    QWidget* TuningBox();
    QWidget* CalibrationBox();
    // `report`: a bad number is told and focused.
    std::optional<CalibrateEntries> ParseEntries(bool report);
    // Jvp2xrCalibrateView
    std::optional<CalibrateEntries> ReadEntries() override;
    std::optional<CalibrateEntries> PeekEntries() override;
    void ShowEntries(const CalibrateEntries& entries) override;
    void ShowInfo(const CalibrateInfo& info) override;
    void EnableControls(const CalibrateEnabling& enabling) override;
    void EnableApply(bool enable) override;
    void ShowLiveTuning(bool visible, bool enabled) override;
    void ShowReadings(const std::string& signal, const std::string& pressure) override;
    void SetUnitLabel(const std::string& unit) override;
    void ShowPressureControls(bool fitted) override;
    void ShowLongTag(bool shown) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

    CalibratePageLinks m_links;
    std::unique_ptr<Jvp2xrCalibrateModel> m_model;
    std::unique_ptr<Jvp2xrCalibrateCommands> m_commands;
    QFormLayout* m_identityForm = nullptr;
    QLineEdit* m_tag;
    QLineEdit* m_longTag;
    QLabel* m_longTagLabel;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QLineEdit* m_p;
    QLineEdit* m_i;
    QLineEdit* m_d;
    QLineEdit* m_padj;
    QLineEdit* m_openStop;
    QLineEdit* m_signal;
    QLineEdit* m_pressure;
    QLabel* m_pressureLabel;
    QLabel* m_unitLabel;
    QPushButton* m_setOpenStop;
    QPushButton* m_calibSignal;
    QPushButton* m_calibPressure;
    QPushButton* m_apply;
    QPushButton* m_advanced;
    QPushButton* m_liveTuning;
};

}  // namespace kv::jvp2xr
