#pragma once
// The Check page of Orlent JVP II XR: the raw and live read-outs refreshed by timer 7, the
// identity texts, the device picture, the Set I/P entry with its lamp, and the page's Tools and
// context menus, over Jvp2xrCheckModel. UI thread only.

#include <memory>
#include <vector>

#include "check/Jvp2xrCheckModel.h"
#include "dialogs/CBitmapWnd.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;

namespace kv::jvp2xr {

class Jvp2xrCheckPage final : public kv::ui::PropertyPage, public Jvp2xrCheckView, public CheckHooks {
    Q_OBJECT

public:
    explicit Jvp2xrCheckPage(CheckLinks links, QWidget* parent = nullptr);
    ~Jvp2xrCheckPage() override;

    Jvp2xrCheckModel& Model() { return *m_model; }
    // Runs a menu command of the page (kv::appkit::CheckCommand ids).
    void OnCommand(int id);
    // Empties `menu` and fills it with the page's items.
    void BuildCheckMenu(QMenu& menu);

    // CheckHooks, forwarded to the model.
    void UnsetIPIfSet() override { m_model->UnsetIPIfSet(); }
    void EnableControls(bool enable) override { m_model->EnableControls(enable); }
    void LoadInfoFields() override { m_model->LoadInfoFields(); }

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
    // Jvp2xrCheckView
    void ShowReadings(const std::vector<std::string>& texts) override;
    void ShowInfo(const CalibrateInfo& info) override;
    void ShowPressure(bool fitted, const std::string& unit) override;
    void ShowLongTag(bool shown) override;
    void ShowPicture(int bitmapId) override;
    void EnableSetIP(bool enable) override;
    void ClearSetIP() override;
    void LightIPLamp(bool lit) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

    std::unique_ptr<Jvp2xrCheckModel> m_model;
    std::vector<QLineEdit*> m_readings;  // in the table's order
    std::vector<QLabel*> m_readingLabels;
    QLabel* m_unitLabel;
    QLineEdit* m_setIP;
    QLabel* m_ipLamp;
    QFormLayout* m_identityForm = nullptr;
    QLineEdit* m_tag;
    QLineEdit* m_longTag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QWidget* m_picturePlace;
    CBitmapWnd m_picture;
};

}  // namespace kv::jvp2xr
