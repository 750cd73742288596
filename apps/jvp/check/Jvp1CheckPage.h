#pragma once
// The Check page of Orlent JVP: the raw and scaled read-outs refreshed by timer 3 while the
// device is in Calibrate mode, the identity texts, the device picture, the Set I/P entry with its
// lamp, and the page's Tools and pop-up menus, over Jvp1CheckModel. UI thread only.

#include <functional>
#include <memory>
#include <vector>

#include "check/Jvp1CheckModel.h"
#include "dialogs/CBitmapWnd.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::jvp {

struct Jvp1CheckPageLinks {
    Jvp1CheckLinks model;
    // The sheet's commands of the menus (Report Setup, Report, Detach Trend, Help).
    std::function<void(int id)> sheetCommand;
    // The detached trend window exists.
    std::function<bool()> trendDetached;
};

class Jvp1CheckPage final : public kv::ui::PropertyPage, public Jvp1CheckView {
    Q_OBJECT

public:
    explicit Jvp1CheckPage(Jvp1CheckPageLinks links, QWidget* parent = nullptr);
    ~Jvp1CheckPage() override;

    Jvp1CheckModel& Model() { return *m_model; }
    // Runs a menu command of the page (kv::appkit::CheckCommand ids, the sheet's commands).
    void OnCommand(int id);
    // Empties `menu` and fills it with the page's items.
    void BuildCheckMenu(QMenu& menu);

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* ReadingsBox();
    QWidget* IdentityBox();
    // Jvp1CheckView
    void ShowReadings(const std::vector<std::string>& texts) override;
    void ShowInfo(const Jvp1CheckInfo& info) override;
    void ShowPicture(int bitmapId) override;
    void EnableSetIP(bool enable) override;
    void ClearSetIP() override;
    void LightIPLamp(bool lit) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

    Jvp1CheckPageLinks m_links;
    std::unique_ptr<Jvp1CheckModel> m_model;
    std::vector<QLineEdit*> m_readings;  // in the table's order
    QLabel* m_unitLabel;
    QLineEdit* m_setIP;
    kv::ui::IndicatorLamp* m_ipLamp;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QWidget* m_picturePlace;
    CBitmapWnd m_picture;
};

}  // namespace kv::jvp
