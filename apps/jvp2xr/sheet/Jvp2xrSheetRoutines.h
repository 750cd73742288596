#pragma once
// The main sheet's device routines of Orlent JVP II XR, apart from its widgets: the mode button's
// mode change, the save question before the device leaves setup mode (SaveChanges) and before a
// device data file is saved (SaveChangesForDataFile), the pages' editing by the device's write
// protection (UpdatePagesForMode), and the refresh steps of Update Configured Data. The pages
// are reached through Jvp2xrPageSet. UI thread only.

#include <functional>
#include <string>

#include "sheet/Jvp2xrPageHooks.h"

class IKVHartIO;

namespace kv::jvp2xr {

// The bound "Mode".
inline constexpr int kSetupMode = 0;
inline constexpr int kManualMode = 1;
inline constexpr int kNormalMode = 3;
// The Change Mode dialog's answer when nothing was chosen.
inline constexpr int kNoModeChosen = -1;

inline constexpr char kBumplessTransferText[] =
    "Changing mode is not allowed when positioner is in Bumpless Transfer mode.\r\n"
    "To cancel Transfer mode, please use [Cancel Transfer] in popup menu.";
inline constexpr char kDataFileSaveQuestion[] =
    "The configuration data has been changed.\r\nDo you want to save your changes?";

class Jvp2xrSheetRoutines {
public:
    // `chooseMode` runs the Change Mode dialog preset with the given mode and returns the chosen
    // mode or kNoModeChosen.
    Jvp2xrSheetRoutines(Jvp2xrPageSet pages, std::function<int(int mode)> chooseMode);

    // The mode button.
    void OnChangeMode();
    // 1 when the device may leave setup mode (changes written or discarded), 0 to stay.
    int SaveChanges();
    // Before a device data file is saved: 1 to go on, 0 to stop.
    int SaveChangesForDataFile();
    // The next save question is skipped once and taken as No (the procedure runner).
    void SkipNextSaveQuestion() { m_skipSaveQuestion = true; }
    bool SkipsNextSaveQuestion() const { return m_skipSaveQuestion; }
    int DisablePageEditing();
    // Commands 15 and (when supported) 207, then the pages' editing by "WriteProtect" and their
    // fields reloaded. Throws KvComError for a failed server call.
    void UpdatePagesForMode(IKVHartIO& server);
    // The identity and unit texts of every page.
    void RefreshAllPages();
    // Update Configured Data: the read, then the fields after the pages' refresh.
    void ReadConfiguredData();
    void AfterConfiguredData();

private:
    enum class SaveEnd { Disable, Keep };
    int AskAndSave(const std::string& question, SaveEnd end);
    bool ValidatePages();
    void ReloadPages();
    void EnablePages(bool enable);

    Jvp2xrPageSet m_pages;
    std::function<int(int mode)> m_chooseMode;
    bool m_skipSaveQuestion = false;
};

}  // namespace kv::jvp2xr
