#pragma once
// The thin window of LampGridStatus: group boxes of labelled lamp rows (one lamp per column, e.g.
// "C" current and "H" history), a note and the clear buttons; everything it does goes through
// the model. Its Tools menu and pop-up menu hold the program's Help item. UI thread only.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "status/LampGridStatus.h"
#include "ui/PropertyPage.h"

class QLabel;
class QMenu;
class QPushButton;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::appkit {

// One row of the grid: its label (id for the status's label changes, 0 when fixed) and the lamp
// of each column (an index into the lamp table, -1 for none). A hidden row holds lamps the
// program sets but does not show.
struct LampGridRow {
    const char* group;
    int labelId;
    const char* label;
    std::vector<int> lamps;
    bool labelEnabled = true;
    bool hidden = false;
    // The group box's title when two boxes share one (the group names the box); null: the group.
    const char* title = nullptr;
};

struct LampGridLayout {
    std::vector<QString> columns;  // the column heads ("C", "H")
    std::vector<LampGridRow> rows;
    QString note;
    std::vector<QString> clearButtons;  // one per LampGridOptions::clears entry
    QString helpText;                   // the Help item of the menus
    std::function<void()> help;
    // The program's own Tools and pop-up menu; absent: only the Help item.
    std::function<void(QMenu& menu)> buildMenu;
};

class LampGridPage final : public kv::ui::PropertyPage, private LampGridView {
    Q_OBJECT

public:
    LampGridPage(const QString& caption, LampGridLayout layout, LampGridOptions options,
                 QWidget* parent = nullptr);
    ~LampGridPage() override;

    LampGridStatus& Model() { return *m_model; }
    kv::ui::IndicatorLamp* Lamp(std::size_t index) const { return m_lamps.at(index); }
    QLabel* Label(int id) const;
    QPushButton* ClearButton(std::size_t index) const { return m_clearButtons.at(index); }
    // The Tools menu while the page is active: the program's items, or only the Help item.
    void BuildToolsMenu(QMenu& tools);

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SetLampColors(std::size_t lamp, std::uint32_t lit, std::uint32_t unlit) override;
    void SetLampLit(std::size_t lamp, bool lit) override;
    void ShowLabel(const StatusLabel& label) override;
    void EnableClears(bool enable) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;
    void Repaint() override;

    LampGridLayout m_layout;
    std::unique_ptr<LampGridStatus> m_model;
    std::vector<kv::ui::IndicatorLamp*> m_lamps;
    std::map<int, QLabel*> m_labels;
    std::vector<QPushButton*> m_clearButtons;
};

}  // namespace kv::appkit
