#pragma once
// The Filters and Tuning dialog (dialog 67) over FilterTuningModel: the smart filter, the ratio
// filter's time constant, the damping, Autotune, Apply and Cancel. Apply stays open after its
// writes; closing the window with changes not applied asks first. Run modally from the Advanced
// Setup page. UI thread only.

#include "dialogs/DialogBase.h"
#include "filters/FilterTuningModel.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kv::level38900 {

class CL1FilterTuningDlg : public kv::dialogs::DialogBase, private FilterTuningHost {
    Q_OBJECT

public:
    static constexpr int IDD = 67;
    static constexpr int kIdSmartEnable = 1271;
    static constexpr int kIdSmartTime = 1193;
    static constexpr int kIdSmartDeadZone = 1199;
    static constexpr int kIdSmartWindow = 1205;
    static constexpr int kIdRatioEnable = 1272;
    static constexpr int kIdRatioTime = 1206;
    static constexpr int kIdDampingEnable = 1607;
    static constexpr int kIdDamping = 1594;
    static constexpr int kIdAutotune = 1276;

    explicit CL1FilterTuningDlg(QWidget* parent = nullptr);
    ~CL1FilterTuningDlg() override;

    FilterTuningModel& Model() { return m_model; }
    bool ApplyEnabled() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetWaitCursor(bool on) override;
    bool RunProcedure(const std::string& text) override;
    void Show(const FilterEntries& entries);
    FilterEntries Take() const;
    void UpdateControls();
    void Changed();
    void OnAutotune();

    FilterTuningModel m_model{*this};
    QCheckBox* m_smartOn;
    QLineEdit* m_smartTime;
    QLineEdit* m_smartDeadZone;
    QLineEdit* m_smartWindow;
    QCheckBox* m_ratioOn;
    QLineEdit* m_ratioTime;
    QCheckBox* m_dampingOn;
    QLineEdit* m_damping;
    QPushButton* m_autotune;
    QPushButton* m_apply;
    int m_waitCursors = 0;
    bool m_showing = false;
};

// Runs the dialog modally over `parent` (the Advanced Setup page's button).
void RunFiltersAndTuningDialog(QWidget* parent);

}  // namespace kv::level38900
