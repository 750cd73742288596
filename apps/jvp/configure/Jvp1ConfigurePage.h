#pragma once
// The Configure page of Orlent JVP: identification, characterization (with the custom curve),
// air action, local buttons, single or double acting, direct or reverse action with the I/P's
// fail direction, pressure units, language, bumpless transfer, position error, position limits,
// tight shutoff and near closed value, with Apply, the Custom Characterization dialog, the lever
// calculator and the page's Tools and context menus, over Jvp1ConfigureModel. The sheet reaches
// the page through the model's EditPageHooks. UI thread only.

#include <array>
#include <functional>
#include <memory>

#include "configure/Jvp1ConfigureModel.h"
#include "positioner/ConfigurePageParts.h"
#include "ui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::jvp {

struct Jvp1ConfigurePageLinks {
    Jvp1ConfigureLinks model;
    // The sheet's items of the page's menus: Report Setup, Report, Detach Trend and Help.
    std::function<void(QMenu& menu)> sheetItems;
};

class Jvp1ConfigurePage final : public kv::ui::PropertyPage, public Jvp1ConfigureView {
    Q_OBJECT

public:
    explicit Jvp1ConfigurePage(Jvp1ConfigurePageLinks links, QWidget* parent = nullptr);
    ~Jvp1ConfigurePage() override;

    Jvp1ConfigureModel& Model() { return *m_model; }
    // The page's entries for the Tools menu and the right-click pop-up (the same items).
    void BuildConfigureMenu(QMenu& menu);

    void OnApplyButton();
    void OnCustom();
    void OnCustomLinearization();

protected:
    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct FloatField {
        QLineEdit* edit;
        float Jvp1ConfigureValues::*member;
    };
    struct RadioField {
        QButtonGroup* group;
        int Jvp1ConfigureValues::*member;
    };
    QGroupBox* ErrorBox();
    QGroupBox* LimitsBox();
    QGroupBox* UnitsBox();
    QGroupBox* ActionBox();
    void ConnectChanges();
    void ConnectChecks();
    std::optional<Jvp1ConfigureValues> Parse(const Jvp1ConfigureValues& values, bool report);
    void ShowPressureUnit(const std::string& unit);

    // Jvp1ConfigureView
    std::optional<Jvp1ConfigureValues> ReadValues(const Jvp1ConfigureValues& values) override;
    std::optional<Jvp1ConfigureValues> PeekValues(const Jvp1ConfigureValues& values) override;
    void ShowValues(const Jvp1ConfigureValues& values, const Jvp1ConfigureShown& shown) override;
    void EnableControls(const Jvp1ConfigureEnabling& enabling) override;
    void EnableApply(bool enable) override;

    std::function<void(QMenu& menu)> m_sheetItems;
    std::unique_ptr<Jvp1ConfigureModel> m_model;
    // The page's own ShowValues changes the fields: no change is counted for those.
    bool m_showing = false;
    kv::appkit::IdentityEdits m_identity;
    QButtonGroup* m_characterization = nullptr;
    QButtonGroup* m_airAction = nullptr;
    QButtonGroup* m_acting = nullptr;
    QButtonGroup* m_buttonLock = nullptr;
    QButtonGroup* m_direction = nullptr;
    QButtonGroup* m_fail = nullptr;
    QGroupBox* m_failBox = nullptr;
    QCheckBox* m_bumpless;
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
    QComboBox* m_units;
    QPushButton* m_apply;
    std::array<FloatField, 7> m_floats{};
    std::array<RadioField, 6> m_radios{};
};

}  // namespace kv::jvp
