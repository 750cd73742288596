#pragma once
// Orlent 38900's Transmitter Diagnostics page (dialog 42): a thin page over TransmitterDiagModel.
// Its worker polls 151/15 every 1500 ms while the SG meter check runs and the page is shown
// (prepared at set-up, started on first use, paused by its idle flag); the Detail Diagnostics,
// Input Value, Running Procedure, Pick Diagnostic Data and Diagnostic Graph dialogs open from
// here. UI thread only, apart from the worker's pass.

#include <cstdint>
#include <map>
#include <memory>

#include "controls/WaitCursorCount.h"
#include "diag/TransmitterDiagModel.h"
#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QContextMenuEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace kv::appkit {
class DgnFileDialog;
}
namespace kv::ui {
class IndicatorLamp;
class LabelControl;
}  // namespace kv::ui

namespace kv::level38900 {

class LevelPages;

class CL1Diag final : public kv::ui::PropertyPage,
                      public CHartCmdWorkerUi<CL1Diag>,
                      public TransmitterDiagHost,
                      public SetupEditingHooks,
                      public LevelPageMenu {
    Q_OBJECT

public:
    static constexpr int IDD = 42;

    explicit CL1Diag(QWidget* parent = nullptr);
    ~CL1Diag() override;

    TransmitterDiagModel& Model() { return m_model; }
    // The control with the given number; null for an unknown one.
    QWidget* Control(int id) const;

    // The buttons.
    void OnResetData();
    void OnResetTime();
    void OnSetInterval();
    void OnSgMeter();
    void OnDetail();
    void OnAoSweep();
    void OnViewDiag();
    void OnSaveDiag();

    // SetupEditingHooks
    void EnableEditing(bool on) override;
    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;
    void BuildPageMenu(QMenu& tools) override;
    // The page's own Help command: the program's help at context 11.
    void OnHelp() override;

    // TransmitterDiagHost
    void SetWaitCursor(bool on) override;
    void SetControlText(int control, const std::string& text) override;
    void EnableEditingControls(bool on) override;
    void SetMeterLamp(bool lit) override;
    void StartMeterPoll() override;
    void PauseMeterPoll() override;
    void ShowSaveAndView(bool shown) override;
    std::optional<int> AskServiceInterval(int presetDays) override;
    bool RunSweep(float start, float end, float increment) override;
    std::optional<kv::appkit::DiagCurveSet> PickSweepRecord(kv::appkit::DgnFile& file) override;
    void ShowGraph(const std::string& title, const std::string& xTitle,
                   const std::string& yTitle) override;
    void RunDetail() override;
    kv::appkit::DgnFileChooser& FileChooser() override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildIdentity();
    QWidget* BuildCounters();
    QWidget* BuildRanges();
    QWidget* BuildCalibration();
    QWidget* BuildMeter();
    QWidget* BuildSweep();
    QLineEdit* AddEdit(QGridLayout& grid, int id, int row, int column);
    QLabel* AddLabel(QGridLayout& grid, int id, const char* text, int row, int column);
    QPushButton* AddButton(int id, const char* text, void (CL1Diag::*handler)());
    void ShowLabels();

    TransmitterDiagModel m_model{*this};
    std::unique_ptr<kv::appkit::DgnFileDialog> m_chooser;
    std::map<int, QWidget*> m_controls;
    std::map<int, QLabel*> m_labels;
    kv::ui::IndicatorLamp* m_lamp = nullptr;
    kv::ui::LabelControl* m_badge = nullptr;
    QWidget* m_sweepGroup = nullptr;
    WaitCursorCount m_waitCursors;
};

// Puts the Transmitter Diagnostics page into `pages` (before the sheet is built).
CL1Diag* InstallLevelDiagnosticsPage(LevelPages& pages);

}  // namespace kv::level38900
