#pragma once
// The Configure page of Orlent JVP2: identification, characterization, air action, acting, local
// button lock, bumpless transfer, position fault limits, tight shutoff and position limits, near
// closed value, language, pressure units and the output switch, with Apply, the Custom
// Characterization editor, the lever calculator and the page's Tools and context menus, over
// Jvp2ConfigureModel. The sheet reaches the page through the model's EditPageHooks. UI thread
// only.

#include <functional>
#include <memory>

#include "configure/Jvp2ConfigureModel.h"
#include "positioner/ConfigurePageParts.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace kv::jvp2 {

class Jvp2ConfigurePage final
    : public kv::appkit::PositionerConfigurePage,
      public kv::appkit::ParsedConfigureView<Jvp2ConfigureView, Jvp2ConfigureValues> {
    Q_OBJECT

public:
    explicit Jvp2ConfigurePage(Jvp2ConfigureLinks links, QWidget* parent = nullptr);
    ~Jvp2ConfigurePage() override;

    Jvp2ConfigureModel& Model() { return *m_model; }
    // Runs a menu command of the page (Jvp2ConfigureCommand ids).
    void OnCommand(int id) override;
    // The page's entries for the Tools menu and the right-click pop-up (the same items).
    void BuildConfigureMenu(QMenu& menu);

    void OnApplyButton();
    void OnCustom();
    void OnCustomLinearization();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void BuildPopupMenu(QMenu& menu) override { BuildConfigureMenu(menu); }

private:
    QGroupBox* SwitchBox();
    void ConnectChanges();
    void RunCurveEditor();

    // Jvp2ConfigureView
    std::optional<Jvp2ConfigureValues> Parse(const Jvp2ConfigureValues& values,
                                             bool report) override;
    void ShowValues(const Jvp2ConfigureValues& values, const Jvp2ConfigureShown& shown) override;
    void EnableControls(const Jvp2ConfigureEnabling& enabling) override;
    void EnableApply(bool enable) override;

    std::unique_ptr<Jvp2ConfigureModel> m_model;
    QButtonGroup* m_switchNormally = nullptr;
    QCheckBox* m_autoRezero;
    QGroupBox* m_switchBox = nullptr;
    QWidget* m_switchControls = nullptr;
    QLabel* m_noSwitch;
    QComboBox* m_switchFunction;
    QLineEdit* m_switchValue;
    QLabel* m_switchValueLabel;
    kv::appkit::ConfigureBindings<Jvp2ConfigureValues> m_bindings;
};

}  // namespace kv::jvp2
