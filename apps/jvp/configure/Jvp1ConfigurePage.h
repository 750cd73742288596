#pragma once
// The Configure page of Orlent JVP: identification, characterization (with the custom curve),
// air action, local buttons, single or double acting, direct or reverse action with the I/P's
// fail direction, pressure units, language, bumpless transfer, position error, position limits,
// tight shutoff and near closed value, with Apply, the Custom Characterization dialog, the lever
// calculator and the page's Tools and context menus, over Jvp1ConfigureModel. The sheet reaches
// the page through the model's EditPageHooks. UI thread only.

#include <functional>
#include <memory>

#include "configure/Jvp1ConfigureModel.h"
#include "positioner/ConfigurePageParts.h"

class QButtonGroup;
class QGroupBox;
class QMenu;

namespace kv::jvp {

struct Jvp1ConfigurePageLinks {
    Jvp1ConfigureLinks model;
    // The sheet's items of the page's menus: Report Setup, Report, Detach Trend and Help.
    std::function<void(QMenu& menu)> sheetItems;
};

class Jvp1ConfigurePage final
    : public kv::appkit::PositionerConfigurePage,
      public kv::appkit::ParsedConfigureView<Jvp1ConfigureView, Jvp1ConfigureValues> {
    Q_OBJECT

public:
    explicit Jvp1ConfigurePage(Jvp1ConfigurePageLinks links, QWidget* parent = nullptr);
    ~Jvp1ConfigurePage() override;

    Jvp1ConfigureModel& Model() { return *m_model; }
    // The page's entries for the Tools menu and the right-click pop-up (the same items).
    void BuildConfigureMenu(QMenu& menu);
    void OnCommand(int id) override;

    void OnApplyButton();
    void OnCustom();
    void OnCustomLinearization();

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void BuildPopupMenu(QMenu& menu) override { BuildConfigureMenu(menu); }

private:
    QGroupBox* ActionBox();
    void ConnectChanges();
    void ShowPressureUnit(const std::string& unit);

    // Jvp1ConfigureView
    std::optional<Jvp1ConfigureValues> Parse(const Jvp1ConfigureValues& values,
                                             bool report) override;
    void ShowValues(const Jvp1ConfigureValues& values, const Jvp1ConfigureShown& shown) override;
    void EnableControls(const Jvp1ConfigureEnabling& enabling) override;
    void EnableApply(bool enable) override;

    std::function<void(QMenu& menu)> m_sheetItems;
    std::unique_ptr<Jvp1ConfigureModel> m_model;
    QButtonGroup* m_direction = nullptr;
    QButtonGroup* m_fail = nullptr;
    QGroupBox* m_failBox = nullptr;
    kv::appkit::ConfigureBindings<Jvp1ConfigureValues> m_bindings;
};

}  // namespace kv::jvp
