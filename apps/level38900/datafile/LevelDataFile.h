#pragma once
// Orlent 38900's device data files (".dp1") and the commands around them: Save 38900 Data, the
// load with its check pass (also the offline start's), Restore 38900 Data, which writes the
// loaded configuration back through the pages, and Update Configured Data, for the Monitor page
// and the controller monitor page. The file is CDeviceBackup's bare form: the initialised
// variables as name-ordered "name = value" lines, no header. "BuildDate" is never written (it
// must not travel to another device), nor "Device Password" (the device password is not stored
// in clear; the restore does not need it, every protected command sets it first).
// UI thread only.

#include <cstdint>
#include <string>

#include "report/FileChoice.h"

namespace kv::level38900 {

inline constexpr char kLevelDumpKey[] = "DUMP238900";
inline constexpr char kLevelDumpFilter[] = "38900 Dump Files | *.dp1|All Files |*.*||";

// What the commands ask of the page that hosts them and of the other pages. A page that is not
// in the running program answers nothing. A CKvHartException from a write ends the restore's
// writing.
class LevelDataFileHost {
public:
    virtual ~LevelDataFileHost() = default;
    virtual void SetWaitCursor(bool on) = 0;
    // The host page's values into its controls.
    virtual void ShowHostValues() = 0;
    // The host page's read of the transmitter's configuration.
    virtual void ReadAllConfiguration() = 0;
    virtual void BasicDiscardChanges() = 0;
    virtual void BasicWriteRestoredValues() = 0;
    virtual void AdvancedWriteRestoredConfig() = 0;
    virtual void FaultsRewriteUserFaults() = 0;
    virtual void ControllerWriteRestoredValues(std::uint8_t localSpUnits) = 0;
    // Advanced Setup becomes the active page and the next rebuild shows the first page.
    virtual void ShowAdvancedSetupThenFirstPage() = 0;
    // The controller flag from the loaded option and "controller status"; the page set is
    // rebuilt.
    virtual void ApplyRestoredControllerStatus() = 0;
    virtual void AdvancedShowDeviceValues() = 0;
    virtual void ControllerShowDeviceValues() = 0;
};

// Which page hosts the commands: the controller monitor writes the controller's values too and
// keeps a busy flag of its own.
enum class LevelDataFilePage { Monitor, ControllerMonitor };

class LevelDataFile {
public:
    LevelDataFile(LevelDataFileHost& host, kv::appkit::FileChooser chooser,
                  LevelDataFilePage page = LevelDataFilePage::Monitor);

    // 32773: asks, then saves.
    void OnSaveData();
    // True when a file was written.
    bool SaveDeviceData();
    // The chosen full path, empty when cancelled; the choice is remembered for the next one.
    std::string ChooseDataFile(bool open);
    // Chooses a file, checks it online and loads it; true when it was loaded. Failures are
    // reported here. The whole file is checked first: a file cut short, with a bad value, or
    // without a value the restore writes is refused and nothing changes; online, the
    // transmitter's identity stays its own.
    bool LoadDeviceData();
    // A pass over the file that changes nothing: every name must be a device variable (else
    // CKvHartException 10003), an "SWRev" line (the name in any case) must hold `expectedSwRev`.
    // 0 when the file fits, 1 when it does not.
    static int CheckDataFile(const std::string& path, int expectedSwRev);
    // 32775: asks, loads, writes.
    void OnRestoreData();
    void RestoreDeviceData();
    // 32805: asks, then reads the configuration into the pages.
    void UpdateConfiguredData();

    // The controller monitor's own flag, set while its restore writes.
    bool Busy() const { return m_busy; }

private:
    void WriteRestoredValues();

    LevelDataFileHost& m_host;
    kv::appkit::FileChooser m_chooser;
    LevelDataFilePage m_page;
    bool m_busy = false;
};

}  // namespace kv::level38900
