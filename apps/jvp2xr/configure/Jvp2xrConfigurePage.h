#pragma once
// The Configure page of Orlent JVP II XR: identification, characterization, air action, local
// button lock, bumpless transfer, position fault limits, position limits and tight shutoff,
// pressure unit and language, with Apply, the I/O Configure, Custom Characterization, lever and
// Burst Settings dialogs and the page's Tools and context menus, over Jvp2xrConfigureModel. The
// sheet reaches the page through the model's ConfigureHooks. UI thread only.

#include <array>
#include <functional>
#include <memory>

#include "configure/Jvp2xrConfigureModel.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QContextMenuEvent;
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

class Jvp2xrConfigurePage final : public kv::ui::PropertyPage, public Jvp2xrConfigureView {
    Q_OBJECT

public:
    explicit Jvp2xrConfigurePage(ConfigurePageLinks links, QWidget* parent = nullptr);
    ~Jvp2xrConfigurePage() override;

    Jvp2xrConfigureModel& Model() { return *m_model; }
    // Runs a menu command of the page (ConfigureCommand ids).
    void OnCommand(int id);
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
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct FloatField {
        QLineEdit* edit;
        float ConfigureValues::*member;
    };
    QGroupBox* IdentityBox();
    QGroupBox* TransferBox();
    QGroupBox* ErrorBox();
    QGroupBox* LimitsBox();
    QGroupBox* UnitsBox();
    void ConnectChanges();
    void Remind();
    std::optional<ConfigureValues> Parse(const ConfigureValues& values, bool report);

    // Jvp2xrConfigureView
    std::optional<ConfigureValues> ReadValues(const ConfigureValues& values) override;
    std::optional<ConfigureValues> PeekValues(const ConfigureValues& values) override;
    void ShowValues(const ConfigureValues& values) override;
    void EnableControls(const ConfigureEnabling& enabling) override;
    void EnableApply(bool enable) override;
    void ApplyLayout(const ConfigureLayout& layout) override;

    ConfigurePageLinks m_links;
    std::unique_ptr<Jvp2xrConfigureModel> m_model;
    // A handler's own ShowValues changes the fields: no change test for those.
    bool m_showing = false;
    QFormLayout* m_identityForm = nullptr;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QLineEdit* m_polling;
    QLineEdit* m_longTag;
    QLabel* m_longTagLabel;
    QPushButton* m_burst;
    QButtonGroup* m_characterization = nullptr;
    QButtonGroup* m_airAction = nullptr;
    QButtonGroup* m_buttonLock = nullptr;
    QButtonGroup* m_acting = nullptr;
    QCheckBox* m_bumpless;
    QLineEdit* m_transferTime;
    QLabel* m_transferLabel;
    QLineEdit* m_errorBand;
    QCheckBox* m_time1Enable;
    QLineEdit* m_time1;
    QLineEdit* m_nearClosed;
    QCheckBox* m_tightEnable;
    QLineEdit* m_tight;
    QCheckBox* m_lowerEnable;
    QLineEdit* m_lower;
    QCheckBox* m_upperEnable;
    QLineEdit* m_upper;
    QCheckBox* m_allowOverride;
    QComboBox* m_units;
    QComboBox* m_language;
    QPushButton* m_configureIO;
    QPushButton* m_apply;
    std::array<FloatField, 7> m_floats{};
};

}  // namespace kv::jvp2xr
