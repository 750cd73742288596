#pragma once
// The Check page of Orlent JVP II XR: the shared Check page window (the raw and live read-outs
// refreshed by timer 7, the identity texts with the long tag where the device has one, the
// device picture, the Set I/P entry with its lamp, the Tools and context menus) over
// Jvp2xrCheckModel. UI thread only.

#include <memory>
#include <string>

#include "check/Jvp2xrCheckModel.h"
#include "check/ModelCheckPage.h"

namespace kv::jvp2xr {

class Jvp2xrCheckPage final : public kv::appkit::ModelCheckPage<Jvp2xrCheckModel>,
                              public Jvp2xrCheckView,
                              public CheckHooks {
    Q_OBJECT

public:
    explicit Jvp2xrCheckPage(CheckLinks links, QWidget* parent = nullptr);
    ~Jvp2xrCheckPage() override;

    // CheckHooks, forwarded to the model.
    void UnsetIPIfSet() override { m_model->UnsetIPIfSet(); }
    void EnableControls(bool enable) override { m_model->EnableControls(enable); }
    void LoadInfoFields() override { m_model->LoadInfoFields(); }

protected:
    void OnInitDialog() override;

private:
    // Jvp2xrCheckView
    void ShowInfo(const CalibrateInfo& info) override;
    void ShowPressure(bool fitted, const std::string& unit) override;
    void ShowLongTag(bool shown) override;
};

}  // namespace kv::jvp2xr
