#pragma once
// What a positioner program's main sheet calls on a page whose entries go to the device when the
// mode they are edited in is left (Configure, Calibrate's tuning values, ...): each program's
// own hooks add what its sheet needs besides. UI thread only.

namespace kv::appkit {

class EditPageHooks {
public:
    virtual ~EditPageHooks() = default;
    // False after the page has shown the first entry it refuses.
    virtual bool ValidateEntries() = 0;
    virtual bool IsModified() const = 0;
    virtual void StoreVariables() = 0;
    // False when a command was not taken (the page told the user).
    virtual bool WriteToDevice() = 0;
    // The entries from the bound variables again.
    virtual void LoadDeviceValues() = 0;
    virtual void EnableControls(bool enable) = 0;
};

}  // namespace kv::appkit
