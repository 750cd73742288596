#pragma once
// Orlent 38900's Status page: the fault bits of the selected tab in 36 rows (a CUR and a HIS lamp
// and a label each) with their column headers, the clear buttons, the fault-number edit and the
// fail direction of the user-fault tabs, over LevelFaultsModel. Its worker polls command 136
// every 3000 ms while the page is active: prepared at set-up, started on activation, asked to
// stop without waiting when the page is left, stopped with waiting when the page goes.
// UI thread only, apart from the worker's pass.

#include <array>
#include <cstdint>
#include <functional>

#include "controls/WaitCursorCount.h"
#include "exchange/LevelValueExchange.h"
#include "sheet/LevelPageHooks.h"
#include "status/FaultLampRows.h"
#include "status/LevelFaultsModel.h"
#include "ui/PropertyPage.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QContextMenuEvent;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTabBar;

namespace kv::ui {
class IndicatorLamp;
class LabelControl;
}  // namespace kv::ui

namespace kv::level38900 {

// What the page asks of the sheet.
struct LevelFaultsSheet {
    std::function<int(std::uint8_t lockMask)> askDevicePassword;
    std::function<bool()> communicationLost;
    // The Monitor's Reset command.
    std::function<void()> reset;
};

inline constexpr int kFaultPollPeriodMs = 3000;

class CL1Faults final : public kv::ui::PropertyPage,
                        public CHartCmdWorkerUi<CL1Faults>,
                        public LevelFaultsHost,
                        public StatusPageHooks,
                        public SetupEditingHooks,
                        public UserFaultRestoreHooks,
                        public LevelPageMenu {
    Q_OBJECT

public:
    explicit CL1Faults(LevelFaultsSheet sheet, QWidget* parent = nullptr);
    ~CL1Faults() override;

    LevelFaultsModel& Model() { return m_model; }
    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;

    // StatusPageHooks: the selected tab once the page is set up, else -1.
    int SelectedTab() const override;
    // SetupEditingHooks
    void EnableEditing(bool on) override { m_model.EnableEditing(on); }
    // UserFaultRestoreHooks
    void RewriteUserFaults() override { m_model.RewriteUserFaults(); }

    // Reset (greyed in setup mode), the sheet's Report Setup and Report, Detach Trend and Help.
    void BuildPageMenu(QMenu& tools) override;

    // LevelFaultsHost
    void SetWaitCursor(bool on) override;
    int AskDevicePassword(std::uint8_t lockMask) override;
    bool CommunicationLost() override;
    void ShowFaultView(int tab, const FaultTabView& view) override;
    void ShowControls(const LevelFaultsControls& controls) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    void OnFaultNumberChange();

    LevelFaultsSheet m_sheet;
    LevelFaultsModel m_model{*this};
    LevelValueExchange m_exchange{ExchangeOwner::Status};
    QTabBar* m_tabs = nullptr;
    std::array<kv::appkit::FaultLampRow, kFaultRows> m_rows{};
    std::array<QLabel*, 6> m_headers{};  // CUR, HIS of each column
    QPushButton* m_clearCurrent = nullptr;
    QPushButton* m_clearAll = nullptr;
    QLineEdit* m_faultNumber = nullptr;
    QPushButton* m_clearFault = nullptr;
    QGroupBox* m_failGroup = nullptr;
    QRadioButton* m_failHigh = nullptr;
    QRadioButton* m_failLow = nullptr;
    QLabel* m_recommended = nullptr;
    QPushButton* m_set = nullptr;
    kv::ui::LabelControl* m_badge = nullptr;
    WaitCursorCount m_waitCursors;
    bool m_initialised = false;
};

}  // namespace kv::level38900
