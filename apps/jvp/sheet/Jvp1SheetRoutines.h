#pragma once
// The main sheet's decisions of Orlent JVP, apart from its widgets: the page set after the
// Monitor's first reads (AddPages) and the controller pages that come and go, the pages' editing
// as the device enters and leaves Configure, Calibrate and Diagnostic mode (with the save
// question on leaving), the mode button, the exit question and the help topic of each page. The
// pages are reached through Jvp1PageSet, the tabs through Jvp1SheetView. UI thread only.

#include <functional>
#include <string>

#include "sheet/Jvp1PageHooks.h"

namespace kv::jvp {

// The program's help pages: bin/Help/orlent-jvp.
inline constexpr char kJvp1HelpBook[] = "orlent-jvp";

// Help contexts of the sheet's pages, the detached trend window and any other page.
inline constexpr int kMonitorHelp = 227;
inline constexpr int kTrendHelp = 288;
inline constexpr int kConfigureHelp = 172;
inline constexpr int kCalibrateHelp = 158;
inline constexpr int kDiagnosticsHelp = 198;
inline constexpr int kCheckHelp = 168;
inline constexpr int kStatusHelp = 277;
inline constexpr int kControllerHelp = 176;
inline constexpr int kControllerSettingsHelp = 180;
inline constexpr int kControllerConfigHelp = 174;
inline constexpr int kOtherPageHelp = 206;

int HelpContext(Jvp1Page page);
// The resource symbol of the question asked before the program ends in `mode`; empty: none.
std::string ExitQuestionSymbol(int mode);

class Jvp1SheetRoutines {
public:
    // `chooseMode` runs the Change Mode dialog preset with the given mode and returns the chosen
    // mode or kNoModeChosen.
    Jvp1SheetRoutines(Jvp1PageSet pages, Jvp1SheetView& view,
                      std::function<int(int mode)> chooseMode);

    // After the Monitor's identity and configuration reads: the controller pages when the
    // controller is on, Configure, Controller Config with the controller option, Calibrate,
    // Diagnostics, Status, Check; then the editing pages load the bound values.
    void AddPages();
    void AddControllerPages();
    void RemoveControllerPages();
    bool ControllerPagesAdded() const { return m_controllerPagesAdded; }
    // The identity and values of every page after the device texts changed.
    void RefreshPages();

    void EnterConfigureMode();
    // 1 when the device may leave Configure mode (changes written or dropped), 0 to stay.
    int LeaveConfigureMode();
    void EnterCalibrateMode();
    int LeaveCalibrateMode();
    void EnterDiagnosticMode();
    int LeaveDiagnosticMode();

    // The mode button: the dialog, then the chosen mode through the Monitor's commands.
    void OnChangeMode();

private:
    bool HasControllerOption() const;
    void EnableControllerSettings(bool enable);
    int LeaveEditMode(EditPageHooks* main, EditPageHooks* extra);
    void DropChanges(EditPageHooks* main, EditPageHooks* extra);
    void RunModeCommand(int mode);

    Jvp1PageSet m_pages;
    Jvp1SheetView& m_view;
    std::function<int(int mode)> m_chooseMode;
    bool m_controllerPagesAdded = false;
};

}  // namespace kv::jvp
