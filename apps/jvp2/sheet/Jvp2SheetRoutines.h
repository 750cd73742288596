#pragma once
// The main sheet's decisions of Orlent JVP2, apart from its widgets: the mode button's mode
// change, entering and leaving setup mode (with the save question on leaving), the Monitor's Save
// (SaveChanges), the pages' refresh after a data change, the exit question and the help topic of
// each page. The pages are reached through Jvp2PageSet, the tabs through Jvp2SheetView; the
// device's mode is the bound "Mode". UI thread only.

#include <chrono>
#include <functional>
#include <string>

#include "sheet/Jvp2PageHooks.h"

namespace kv::jvp2 {

// The bound "Mode" and the Change Mode dialog's answers.
inline constexpr int kOperatingMode = 3;
inline constexpr int kManualMode = 4;
inline constexpr int kSetupMode = 5;
inline constexpr int kFailureMode = 8;
inline constexpr int kNoModeChosen = -1;
// The Monitor's display state while a bumpless transfer runs.
inline constexpr int kTransferState = 56;
// The device settles in manual mode before it is asked for setup mode.
inline constexpr std::chrono::milliseconds kManualBeforeSetup{5000};

// The program's help pages: bin/Help/orlent-jvp2.
inline constexpr char kJvp2HelpBook[] = "orlent-jvp2";

// Help topics of the sheet's pages; the detached trend window has the Trend page's.
inline constexpr int kMonitorHelp = 58;
inline constexpr int kTrendHelp = 105;
inline constexpr int kConfigureHelp = 22;
inline constexpr int kCalibrateHelp = 10;
inline constexpr int kDiagnosticsHelp = 37;
inline constexpr int kCheckHelp = 18;
inline constexpr int kStatusHelp = 94;
inline constexpr int kOtherPageHelp = 42;

inline constexpr char kSaveChangesQuestion[] =
    "The configuration data has been changed.\r\nDo you want to save your changes?";

int HelpTopic(Jvp2Page page);
// The program-text symbol of the question asked before the sheet closes in `mode`; empty: none.
std::string ExitQuestionSymbol(int mode);

class Jvp2SheetRoutines {
public:
    // `chooseMode` runs the Change Mode dialog preset with the given mode and returns the chosen
    // mode or kNoModeChosen; `boundMode` reads the bound "Mode".
    Jvp2SheetRoutines(Jvp2PageSet pages, Jvp2SheetView& view,
                      std::function<int(int mode)> chooseMode, std::function<int()> boundMode);

    // The mode button: the dialog, then the chosen mode through the Monitor's commands. Setup
    // from operating or failure goes through manual mode and a pause on the platform clock.
    void OnChangeMode();
    // The Monitor's setup-mode command: the four pages editable, the editing pages reloaded,
    // Configure shown.
    void EnterSetupMode();
    // 1 when the pages left setup mode (changes written or dropped), 0 to stay in it.
    int LeaveSetupMode();
    // Leaves setup mode without a question; 1.
    int LeaveSetupModeNoSave();
    // The Monitor's Save: 1 when the caller may go on (nothing changed, No, or both writes
    // taken), 0 on Cancel, a refused entry or a failed write. The pages keep their mode.
    int SaveChanges();
    // The device information of every page after a data change.
    void RefreshPages();

private:
    enum class SaveOutcome { Saved, Stopped };
    SaveOutcome AskAndSave(const std::string& question);
    bool ValidateEditPages();
    void EnableSetupPages(bool enable);
    void RunSetupFromMode(int mode);

    Jvp2PageSet m_pages;
    Jvp2SheetView& m_view;
    std::function<int(int mode)> m_chooseMode;
    std::function<int()> m_boundMode;
};

}  // namespace kv::jvp2
