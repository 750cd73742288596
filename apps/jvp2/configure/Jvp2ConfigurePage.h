#pragma once
// The Configure page of Orlent JVP2: identification, characterization, air action, acting, local
// button lock, bumpless transfer, position fault limits, tight shutoff and position limits, near
// closed value, language, pressure units and the output switch, with Apply, the Custom
// Characterization editor, the lever calculator and the page's Tools and context menus, over
// Jvp2ConfigureModel. The sheet reaches the page through the model's EditPageHooks. UI thread
// only.

#include <array>
#include <functional>
#include <memory>

#include "configure/Jvp2ConfigureModel.h"
#include "positioner/ConfigurePageParts.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::jvp2 {

class Jvp2ConfigurePage final : public kv::ui::PropertyPage, public Jvp2ConfigureView {
    Q_OBJECT

public:
    explicit Jvp2ConfigurePage(Jvp2ConfigureLinks links, QWidget* parent = nullptr);
    ~Jvp2ConfigurePage() override;

    Jvp2ConfigureModel& Model() { return *m_model; }
    // Runs a menu command of the page (Jvp2ConfigureCommand ids).
    void OnCommand(int id);
    // The page's entries for the Tools menu and the right-click pop-up (the same items).
    void BuildConfigureMenu(QMenu& menu);

    void OnApplyButton();
    void OnCustom();
    void OnCustomLinearization();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct FloatField {
        QLineEdit* edit;
        float Jvp2ConfigureValues::*member;
    };
    QGroupBox* TransferBox();
    QGroupBox* ErrorBox();
    QGroupBox* LimitsBox();
    QGroupBox* UnitsBox();
    QGroupBox* SwitchBox();
    void ConnectChanges();
    void ConnectChecks();
    std::optional<Jvp2ConfigureValues> Parse(const Jvp2ConfigureValues& values, bool report);
    void RunCurveEditor();

    // Jvp2ConfigureView
    std::optional<Jvp2ConfigureValues> ReadValues(const Jvp2ConfigureValues& values) override;
    std::optional<Jvp2ConfigureValues> PeekValues(const Jvp2ConfigureValues& values) override;
    void ShowValues(const Jvp2ConfigureValues& values, const Jvp2ConfigureShown& shown) override;
    void EnableControls(const Jvp2ConfigureEnabling& enabling) override;
    void EnableApply(bool enable) override;

    std::unique_ptr<Jvp2ConfigureModel> m_model;
    // The page's own ShowValues changes the fields: no change is counted for those.
    bool m_showing = false;
    kv::appkit::IdentityEdits m_identity;
    QButtonGroup* m_characterization = nullptr;
    QButtonGroup* m_airAction = nullptr;
    QButtonGroup* m_acting = nullptr;
    QButtonGroup* m_buttonLock = nullptr;
    QButtonGroup* m_switchNormally = nullptr;
    QCheckBox* m_bumpless;
    QLineEdit* m_transferTime;
    QLabel* m_transferLabel;
    QCheckBox* m_autoRezero;
    QLineEdit* m_errorBand;
    QCheckBox* m_time1Enable;
    QLineEdit* m_time1;
    QCheckBox* m_time2Enable;
    QLineEdit* m_time2;
    QCheckBox* m_tightEnable;
    QLineEdit* m_tight;
    QCheckBox* m_lowerEnable;
    QLineEdit* m_lower;
    QCheckBox* m_upperEnable;
    QLineEdit* m_upper;
    QLineEdit* m_nearClosed;
    QComboBox* m_language;
    QLabel* m_unitsLabel;
    QComboBox* m_units;
    QGroupBox* m_switchBox = nullptr;
    QWidget* m_switchControls = nullptr;
    QLabel* m_noSwitch;
    QComboBox* m_switchFunction;
    QLineEdit* m_switchValue;
    QLabel* m_switchValueLabel;
    QPushButton* m_apply;
    std::array<FloatField, 7> m_floats{};
};

}  // namespace kv::jvp2
