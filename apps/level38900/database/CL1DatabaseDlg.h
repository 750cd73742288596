#pragma once
// Orlent 38900's Database dialog (dialog 70, "Database"): the transmitter's mechanical data base
// over DatabaseModel, which holds the entries and runs the checks and writes. The Advanced Setup
// page owns one, tells it whether editing is allowed and clears its changed flag when it shows
// the device values again; DoModal runs set-up and always ends with Cancel (Apply keeps the
// dialog open). F1 opens help topic 40. UI thread only.

#include <QDialog>
#include <array>
#include <functional>
#include <map>

#include "controls/WaitCursorCount.h"
#include "database/DatabaseModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv::level38900 {

class CL1DatabaseDlg final : public QDialog, public DatabaseHost {
    Q_OBJECT

public:
    static constexpr int IDD = 70;
    static constexpr int kApplyId = 1;
    static constexpr int kCancelId = 2;

    explicit CL1DatabaseDlg(QWidget* parent = nullptr);
    ~CL1DatabaseDlg() override;

    void SetEditable(bool editable) { m_model.SetEditable(editable); }
    void ClearChanged() { m_model.ClearChanged(); }
    // Set-up, then the dialog runs modally; always QDialog::Rejected.
    int DoModal();
    // Where help goes (the sheet's help when not set).
    void SetHelp(std::function<void(int)> showHelp) { m_showHelp = std::move(showHelp); }

    DatabaseModel& Model() { return m_model; }
    // The control with the given number; null for an unknown one.
    QWidget* Control(int id) const;

    // DatabaseHost
    void FocusControl(int id) override;
    void SetWaitCursor(bool on) override { m_waitCursors.Set(on); }

public slots:
    // Esc, the close box and Cancel: the model's question first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildDisplacerGroup();
    QWidget* BuildTypeGroup();
    QWidget* BuildChamberGroup();
    QWidget* BuildChamberOptionsGroup();
    QWidget* BuildOptionsGroup();
    QWidget* BuildButtons();
    template <class Widget>
    Widget* Named(Widget* widget, int id);
    void ConnectEdit(QLineEdit* edit, std::string DatabaseForm::*field);
    void ConnectList(QComboBox* list, int DatabaseForm::*field);
    void ConnectUnitList(QComboBox* list, std::string DatabaseForm::*field);
    void ConnectSwitch(QCheckBox* check, std::array<bool, kDbSwitches> DatabaseForm::*group,
                       std::size_t bit);
    // A user's action on the model, then the controls again.
    void Run(const char* what, const std::function<void()>& action);
    void ShowForm();
    void ShowLists();
    void ShowHelp();
    void CloseAsCancel();

    DatabaseModel m_model{*this};
    std::function<void(int)> m_showHelp;
    std::map<int, QWidget*> m_controls;
    QLineEdit* m_volume = nullptr;
    QLineEdit* m_weight = nullptr;
    QLineEdit* m_diameter = nullptr;
    QLabel* m_diameterLabel = nullptr;
    QComboBox* m_volumeUnits = nullptr;
    QComboBox* m_weightUnits = nullptr;
    QComboBox* m_heightUnits = nullptr;
    QComboBox* m_height = nullptr;
    std::array<QCheckBox*, kDbSwitches> m_displacer{};
    std::array<QCheckBox*, kDbSwitches> m_options{};
    QComboBox* m_chamberType = nullptr;
    QComboBox* m_material = nullptr;
    QComboBox* m_force = nullptr;
    QComboBox* m_armLength = nullptr;
    std::array<QRadioButton*, 4> m_chamberMaterial{};
    QCheckBox* m_drain = nullptr;
    QCheckBox* m_vent = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_showing = false;  // the dialog writes the model's form into the controls
    WaitCursorCount m_waitCursors;
};

}  // namespace kv::level38900
