#pragma once
// What the Configure page asks of each of its eight settings panels. Every panel, whatever its
// tab, answers through this one interface; a panel interprets the read flag as its own read
// path needs (the 4-20 mA panel always reads the adapter, the Adapter Information panel never
// does, the Event Notification panel reads for 1 and shows its variables for 0). UI thread only.

namespace kv::pallas {

class ConfigurePanel {
public:
    virtual ~ConfigurePanel() = default;

    // The page's first activation: the panel shows what the device variables hold.
    virtual void InitPanel() { UpdateFromDevice(false); }
    // Shows the panel's values; with `read` set, read from the adapter first.
    virtual void UpdateFromDevice(bool read) = 0;
    // Checks the entries and stores the valid ones in the device variables; false when one is
    // bad (the panel told the user which).
    virtual bool ValidateEntries() { return true; }
    // The same checks when the tab is left, storing nothing: the entries reach the device
    // variables only through the panel's Apply (or Apply All), so no other command (a mode
    // write, a set-up run, a data file) carries an edit that was never applied.
    virtual bool CheckEntries() { return true; }
    // "Apply" on the panel's tab; true on success.
    virtual bool ApplyToDevice() = 0;
    // The panel's part of "Apply All" (the burst panel writes its messages only, the event panel
    // writes without its question).
    virtual bool ApplyAllToDevice() { return ApplyToDevice(); }
    // The burst panel's extras; the other panels have none.
    virtual bool ApplyAutoBurst() { return true; }
    virtual void WriteBurstSettings() {}
};

}  // namespace kv::pallas
