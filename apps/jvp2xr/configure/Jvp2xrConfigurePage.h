#pragma once
// The Configure page of Orlent JVP II XR: identification, characterization, air action, local
// button lock, bumpless transfer, position fault limits, position limits and tight shutoff,
// pressure unit and language, with Apply, the I/O Configure, Custom Characterization, lever and
// Burst Settings dialogs and the page's Tools and context menus, over Jvp2xrConfigureModel. The
// sheet reaches the page through the model's ConfigureHooks. UI thread only.

#include <functional>
#include <memory>

#include "configure/Jvp2xrConfigureModel.h"
#include "positioner/ConfigurePageParts.h"

class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::jvp2xr {

// What the page needs of the rest of the program.
struct ConfigurePageLinks {
    ConfigureLinks model;
    // Manual Mode of the context menu, which the Monitor handles.
    std::function<void()> manualMode;
    std::function<void(int topic)> showHelp;
};

class Jvp2xrConfigurePage final
    : public kv::appkit::PositionerConfigurePage,
      public kv::appkit::ParsedConfigureView<Jvp2xrConfigureView, ConfigureValues> {
    Q_OBJECT

public:
    explicit Jvp2xrConfigurePage(ConfigurePageLinks links, QWidget* parent = nullptr);
    ~Jvp2xrConfigurePage() override;

    Jvp2xrConfigureModel& Model() { return *m_model; }
    // Runs a menu command of the page (ConfigureCommand ids).
    void OnCommand(int id) override;
    // The page's entries for the menu bar (`toolsMenu`) or the right-click pop-up.
    void BuildConfigureMenu(QMenu& menu, bool toolsMenu);

    void OnApplyButton();
    void OnCustom();
    void OnConfigureIO();
    void OnBurstSettings();
    void OnCustomLinearization();

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void BuildPopupMenu(QMenu& menu) override { BuildConfigureMenu(menu, false); }

private:
    void ConnectChanges();
    void Remind();

    // Jvp2xrConfigureView
    std::optional<ConfigureValues> Parse(const ConfigureValues& values, bool report) override;
    void ShowValues(const ConfigureValues& values) override;
    void EnableControls(const ConfigureEnabling& enabling) override;
    void EnableApply(bool enable) override;
    void ApplyLayout(const ConfigureLayout& layout) override;

    ConfigurePageLinks m_links;
    std::unique_ptr<Jvp2xrConfigureModel> m_model;
    QFormLayout* m_identityForm = nullptr;
    QLineEdit* m_longTag;
    QLabel* m_longTagLabel;
    QPushButton* m_burst;
    QCheckBox* m_allowOverride;
    QPushButton* m_configureIO;
    kv::appkit::ConfigureBindings<ConfigureValues> m_bindings;
};

}  // namespace kv::jvp2xr
