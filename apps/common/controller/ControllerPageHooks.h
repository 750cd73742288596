#pragma once
// What the older controller pages hand to the program's sheet: the menu commands the sheet
// handles (Report Setup, Report, Detach Trend), its help, whether the trend window is detached,
// and for the controller page the sheet's change to mode 3 and the Monitor page's change to
// manual (its command 32772). A missing hook does nothing. UI thread only.

#include <functional>

namespace kv::appkit {

struct ControllerPageHooks {
    std::function<void(int command)> sheetCommand;
    std::function<void(int topic)> help;
    std::function<bool()> trendDetached;
    std::function<void()> setOperatingMode;
    std::function<void()> postMonitorManual;
};

}  // namespace kv::appkit

#include <vector>

#include <array>

class QGroupBox;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QString;
class QWidget;

namespace kv::appkit {

struct CheckMenuItem;
struct ControllerIdentity;

// Adds the items (texts from the program's library, separators, greying) to `menu`; choosing one
// calls `run` with its id, guarded against exceptions.
void AddControllerMenuItems(QMenu& menu, const std::vector<CheckMenuItem>& items,
                            std::function<void(int)> run);
// A right-button release on `page`: the menu that `build` fills, right-aligned at the click.
void ShowControllerPopup(QWidget& page, const QMouseEvent& event,
                         const std::function<void(QMenu&)>& build);
QString ControllerQText(const char* symbol);
// The identity group (five read-only fields, the "GLMX" badge) of both pages.
QGroupBox* AddControllerIdentity(QWidget& page, const std::array<const char*, 5>& labels,
                                 std::array<QLineEdit*, 5>& fields);
void ShowControllerIdentity(const std::array<QLineEdit*, 5>& fields,
                            const ControllerIdentity& identity);

}  // namespace kv::appkit
