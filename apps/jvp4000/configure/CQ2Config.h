#pragma once
// Orlent JVp4000's Configure page: the positioner's configuration fields over
// JvpConfigureFields (identification, position error band, characterization with the custom
// curve, bumpless transfer, limits, rate limits, output switches and input signal range) with
// Apply, the Tools and right-click menus, and the hidden controls the page keeps. The sheet
// validates, stores, writes and reloads the page through its model. UI thread only.

#include <functional>
#include <map>

#include "configure/JvpConfigureFields.h"
#include "ui/PropertyPage.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kv::jvp4000 {

class CQ2Config final : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    CQ2Config();
    ~CQ2Config() override;

    JvpConfigureFields& Fields() { return m_fields; }
    bool Initialised() const { return m_fields.Initialised(); }
    void LoadDeviceValues() { m_fields.LoadDeviceValues(); }
    void EnableControls(bool enable);
    // The sheet's Tools menu while the page is active.
    void BuildToolsMenu(QMenu& tools);
    // The first field takes the focus (Update Configured Data).
    void FocusFirstField();

    // F1 of the I/O Configure dialog (the program's help pages).
    std::function<void(int topic)> showHelp;

    void OnApplyButton();
    void OnCustom();
    void OnConfigureIO();

protected:
    void OnInitDialog() override;
    bool OnKillActive() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildForm();
    QLineEdit* AddEdit(int id, const char* name);
    QCheckBox* AddCheck(int id, const char* name, const QString& text);
    // The controls into the fields; `quiet` reads without the number messages (change checks
    // while typing).
    bool Exchange(bool quiet);
    void Fill();
    // Visibility, enabling and Apply by the fields' state.
    void Render();
    void OnBox(int id, bool checked);
    void OnEdited(int id);
    void OnChanged();

    JvpConfigureFields m_fields;
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QCheckBox*> m_checks;
    std::map<int, QWidget*> m_controls;  // every control by its id
    QButtonGroup* m_characterization;
    QButtonGroup* m_airAction;
    QButtonGroup* m_acting;
    QButtonGroup* m_buttonLock;
    QButtonGroup* m_normalStates[2];
    QComboBox* m_functions[2];
    QComboBox* m_language;
    QComboBox* m_pressureUnits;
    QLabel* m_lowEnd;
    QLabel* m_highEnd;
    QLabel* m_transferLabel;
    QLabel* m_rateLabel;
    QPushButton* m_apply;
    bool m_filling = false;
    bool m_quietExchange = false;
    bool m_holdValues = false;
};

}  // namespace kv::jvp4000
