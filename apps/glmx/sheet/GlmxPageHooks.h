#pragma once
// What the main sheet of Orlent GLMX calls on its pages: the page operations every page offers,
// and the few extras of the Monitor, the Calibration Tools page, the controller pages and the
// trend page. Each page implements its interface once it is built (tests fake them); a page the
// program does not have yet is a null pointer in GlmxPageSet, and the sheet leaves it out of its
// sequences. UI thread only.

class QMenu;

namespace kv::glmx {

// The page operations of a GLMX page.
class GlmxPageOps {
public:
    virtual ~GlmxPageOps() = default;
    // Editable (the page's device mode is entered) or read-only.
    virtual void EnableControls(bool enable) = 0;
    // The device's values into the bound variables, and from there into the fields.
    virtual void ReadDeviceValues() = 0;
    virtual void LoadDeviceValues() = 0;
    // The tag and identity data shown on the page.
    virtual void ReadInfoFields() = 0;
    // False keeps the device mode: the page has told the user what is wrong.
    virtual bool ValidateEntries() = 0;
    virtual bool IsModified() const = 0;
    virtual void StoreVariables() = 0;
    // False when a write failed (the page told the user).
    virtual bool WriteToDevice() = 0;
    // The page's entries of the sheet's Tools menu.
    virtual void BuildToolsMenu(QMenu& tools) = 0;
};

// The Monitor page's mode commands (each false when the device did not take the mode) and the
// offline start's device data file.
class GlmxMonitorHooks : public GlmxPageOps {
public:
    virtual bool SetManualMode() = 0;
    virtual bool SetNormalMode() = 0;
    virtual bool SetConfigureMode() = 0;
    virtual bool SetCalibrateMode() = 0;
    virtual bool SetDiagnosticMode() = 0;
    // Reads the device's mode once, so that the bound "Mode" is current.
    virtual void WatchMode() {}
};

class GlmxCalToolsHooks : public GlmxPageOps {
public:
    // Back to the page's starting state when Calibration mode is entered.
    virtual void ResetTools() = 0;
    // Ends a fixed current and a trim under way when Calibration mode is left.
    virtual void EndFixedCurrentAndTrim() = 0;
};

class GlmxControllerHooks : public GlmxPageOps {
public:
    // The page has been added to the sheet.
    virtual void OnShown() = 0;
    // The page has been taken off the sheet: it initialises again when shown next.
    virtual void ClearInitialised() = 0;
    // The device mode the sheet's mode change reached.
    virtual void ModeChanged(int mode) = 0;
    // The values again after a change of units or of the controller data.
    virtual void RefreshValues() = 0;
};

class GlmxTrendHooks {
public:
    virtual ~GlmxTrendHooks() = default;
    // The trend page in its own window; false while it is in the sheet.
    virtual bool IsDetached() const = 0;
    // The detached window is the active window.
    virtual bool DetachedWindowActive() const = 0;
    // Moves the trend page out of the sheet into its window.
    virtual void Detach() = 0;
    virtual void DestroyDetached() = 0;
    virtual void ReadInfoFields() = 0;
    virtual void BuildToolsMenu(QMenu& tools) = 0;
    // A sample of the Monitor's poll (level, signal and the controller's setpoint).
    virtual void AddSample() {}
};

// Where the offline start's device data come from.
class GlmxDataFileLoader {
public:
    virtual ~GlmxDataFileLoader() = default;
    // True when a file was chosen and loaded into the bound variables.
    virtual bool LoadDeviceDataFile() = 0;
};

struct GlmxPageSet {
    GlmxMonitorHooks* monitor = nullptr;
    GlmxTrendHooks* trend = nullptr;
    GlmxControllerHooks* controller = nullptr;
    GlmxControllerHooks* controllerParameters = nullptr;
    GlmxPageOps* configuration = nullptr;
    GlmxPageOps* configurationDataBase = nullptr;
    GlmxPageOps* calibration = nullptr;
    GlmxPageOps* calibrationParameters = nullptr;
    GlmxCalToolsHooks* calibrationTools = nullptr;
    GlmxPageOps* diagnostics = nullptr;
    GlmxDataFileLoader* dataFileLoader = nullptr;
};

}  // namespace kv::glmx
