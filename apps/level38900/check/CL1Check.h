#pragma once
// Orlent 38900's Check page: the transmitter's hardware read-outs (identity, temperatures,
// signal current and outputs, terminal voltage, level, calibration ranges) and, hidden, its raw
// values, over CheckReadoutTexts. Its worker polls commands 221, 220 and 152 every 3000 ms while
// the page is active: prepared at set-up, started on activation, asked to stop without waiting
// when the page is left, stopped with waiting when the page goes. Writes nothing.
// UI thread only, apart from the worker's pass.

#include <cstdint>
#include <map>

#include "sheet/LevelPageHooks.h"
#include "ui/PropertyPage.h"
#include "workers/ui/CHartCmdWorkerUi.h"

class QContextMenuEvent;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace kv::ui {
class LabelControl;
}

namespace kv::level38900 {

class LevelPages;

class CL1Check final : public kv::ui::PropertyPage,
                       public CHartCmdWorkerUi<CL1Check>,
                       public LevelPageMenu {
    Q_OBJECT

public:
    explicit CL1Check(QWidget* parent = nullptr);
    ~CL1Check() override;

    void OnHartCmdDone(std::uintptr_t wParam, std::intptr_t lParam) override;
    // Every read-out again from the device variables.
    void ShowReadouts();
    // The control with the given number (labels and edits alike); null for an unknown one.
    QWidget* Control(int id) const;

    // Report Setup, Report, Detach Trend and Help.
    void BuildPageMenu(QMenu& tools) override;

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnDestroy() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildLayout();
    QLabel* AddLabel(QGridLayout& grid, int id, const char* text, int row, int column);
    QLineEdit* AddEdit(QGridLayout& grid, int id, int row, int column);

    std::map<int, QLabel*> m_labels;
    std::map<int, QLineEdit*> m_edits;
    QGroupBox* m_raw = nullptr;
    QLabel* m_bitmap = nullptr;
    kv::ui::LabelControl* m_badge = nullptr;
};

// Puts the Check page into `pages` (before the sheet is built).
void InstallLevelCheckPage(LevelPages& pages);

}  // namespace kv::level38900
