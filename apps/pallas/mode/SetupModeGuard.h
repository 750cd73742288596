#pragma once
// The sheet's guards of the device's setup mode: whether the editing controls of the
// Configure, Maintenance and Check pages are enabled (by the device's write protection), the
// question whether to write pending changes when the device leaves setup mode, and turning the
// controls off. The pages are reached through ModePages, so the decisions are tested against
// fakes; the pages' own issues fill them. UI thread only.

#include <functional>
#include <string>

namespace kv::pallas {

class ModePages {
public:
    virtual ~ModePages() = default;
    // Configure
    virtual bool ValidateConfigure() = 0;
    virtual bool ConfigureModified() = 0;
    // Puts back the custom-characterization points taken before the curve editor ran; throws a
    // CKvDbException when the device variables hold fewer than ten points.
    virtual void RestoreCurvePoints() = 0;
    virtual void RefreshConfigureTab() = 0;
    virtual void StoreConfigure() = 0;
    virtual bool WriteConfigure() = 0;
    virtual void EnableConfigure(bool enable) = 0;
    // Maintenance (Orlent JVp4000: its Calibrate page)
    // The entry check of Orlent Pallas's Maintenance page always passes.
    virtual bool ValidateMaintenance() { return true; }
    virtual bool MaintenanceModified() = 0;
    virtual void StoreTuning() = 0;
    virtual bool SendTuning() = 0;
    virtual void RefreshMaintenanceInfo() = 0;
    virtual void EnableMaintenance(bool enable) = 0;
    // Check
    virtual void UnsetIPIfSet() = 0;
    virtual void EnableCheck(bool enable) = 0;
};

class SetupModeGuard {
public:
    // `readWriteProtected` sends command 15 and tells whether "Write Protect Code" is set.
    SetupModeGuard(ModePages& pages, std::function<bool()> readWriteProtected);

    void ReadWriteProtect();
    // 1 when the device may leave setup mode (changes written or discarded), 0 otherwise.
    int LeaveSetupMode();
    int DisablePageControls();
    // Before a device data file is saved: `question` when a page holds changes; Yes writes them,
    // No reloads the pages. 1 to go on, 0 on Cancel or a failed check or write. The controls
    // stay as they are.
    int ConfirmSaveChanges(const std::string& question);

    // Set by the set-up runner: the next LeaveSetupMode skips its question and discards.
    void SkipNextSaveQuestion() { m_skipSaveQuestion = true; }

private:
    bool ValidatePages();
    // IDYES, IDNO or IDCANCEL; IDCANCEL also when the points could not be put back. On No the
    // pages reload their fields, the curve put back first when `restoreCurve`.
    int AskToWrite(const std::string& question, bool restoreCurve);
    // Validates, stores and writes both pages; false when any step fails.
    bool WriteChanges();

    ModePages& m_pages;
    std::function<bool()> m_readWriteProtected;
    bool m_skipSaveQuestion = false;
};

}  // namespace kv::pallas
