#pragma once
// The Check page's window as the positioner programs share it: the read-outs of the program's
// field table in a "Readings" box (a pressure read-out with its unit, hidden without sensors),
// the Set I/P entry with its lamp (red while the page holds the I/P, green otherwise), a
// "Device" box of identity texts beside the device picture, and the Tools and pop-up menu of the
// shared model's items. The program's page derives from it, hands over its controller and adds
// its own life around it. UI thread only.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "check/CheckController.h"
#include "dialogs/CBitmapWnd.h"
#include "ui/PropertyPage.h"

class QContextMenuEvent;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;

namespace kv::ui {
class IndicatorLamp;
}

namespace kv::appkit {

// A text of the "Device" box: its widget's object name and its label.
struct CheckIdentityRow {
    const char* name;
    const char* label;
};
// Tag, Descriptor, Message, Date and Assembly Number.
const std::vector<CheckIdentityRow>& CheckIdentityRows();

// The view is a virtual base, so the program's own view (the controller's view with its extras)
// meets this page's drawing of it in one object.
class CheckPage : public kv::ui::PropertyPage, public virtual CheckView {
    Q_OBJECT

public:
    // `fields` outlive the page.
    CheckPage(const std::vector<CheckField>& fields, const std::vector<CheckIdentityRow>& identity,
              QWidget* parent = nullptr);
    ~CheckPage() override;

    // Runs a menu command of the page: Set and UnSet I/P, Full Open and Full Closed here, the
    // others through OnOtherCommand.
    void OnCommand(int id);
    // Empties `menu` and fills it with the page's items.
    void BuildCheckMenu(QMenu& menu);

protected:
    // The program's controller of this page.
    virtual CheckController& Checks() = 0;
    // A command that is not the controller's; by default Detach Trend and Help of the main sheet.
    virtual void OnOtherCommand(int id);
    // Detach Trend is offered (by default: while no detached trend window exists).
    virtual bool TrendDetachable() const;
    // The identity texts, in the order of the rows given at construction.
    void ShowIdentity(const std::vector<std::string>& texts);
    // Shows or hides the identity row `row` (in the order given at construction).
    void ShowIdentityRow(std::size_t row, bool shown);
    // The pressure read-outs and their unit shown with sensors fitted, hidden without.
    void ShowPressureRow(bool fitted, const std::string& unit);

    void contextMenuEvent(QContextMenuEvent* event) override;

    // CheckView
    void ShowReadings(const std::vector<std::string>& texts) override;
    void ShowPicture(int bitmapId) override;
    void EnableSetIP(bool enable) override;
    void ClearSetIP() override;
    void LightIPLamp(bool lit) override;
    void SetTimer(int id, std::chrono::milliseconds period) override;
    void KillTimer(int id) override;

private:
    QWidget* ReadingsBox(const std::vector<CheckField>& fields);
    QWidget* IdentityBox(const std::vector<CheckIdentityRow>& identity);

    std::vector<QLineEdit*> m_readings;  // in the table's order
    std::vector<QLabel*> m_readingLabels;
    std::vector<bool> m_pressureRows;
    QFormLayout* m_readingsForm = nullptr;
    std::vector<QLineEdit*> m_identity;
    QFormLayout* m_identityForm = nullptr;
    QLabel* m_unitLabel;
    QLineEdit* m_setIP;
    kv::ui::IndicatorLamp* m_ipLamp;
    QWidget* m_picturePlace;
    CBitmapWnd m_picture;
};

}  // namespace kv::appkit
