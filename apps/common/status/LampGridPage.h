#pragma once
// The thin window of LampGridStatus: group boxes of labelled lamp rows (one lamp per column, e.g.
// "C" current and "H" history), a note and the clear buttons; everything it does goes through
// the model. Its Tools menu and pop-up menu hold the program's Help item. UI thread only.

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
