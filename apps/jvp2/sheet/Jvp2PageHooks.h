#pragma once
// What the main sheet of Orlent JVP2 calls on its pages: one small interface per kind of page,
// which each page implements once it is built (tests fake them). A page the program does not
// have yet is a null pointer in Jvp2PageSet, and the sheet leaves it out of its sequences. UI
// thread only.

#include "sheet/EditPageHooks.h"

namespace kv::jvp2 {

// The sheet's pages, for the routines' view of its tabs.
enum class Jvp2Page { Monitor, Trend, Configure, Calibrate, Diagnostics, Status, Check };

class MonitorHooks {
public:
    virtual ~MonitorHooks() = default;
    // The Monitor's display state (3 operating, 4 manual, 5 setup, 8 failure, 56 bumpless
    // transfer in progress, 100 communication lost).
    virtual int DisplayState() const = 0;
    // The mode commands; each leaves the device's answer in the bound "Mode" and is true when
    // the device took the mode.
    virtual bool OnManualMode() = 0;
    virtual bool OnOperatingMode() = 0;
    virtual bool OnSetupMode() = 0;
    virtual void ShowIdentity() = 0;
    // The manual setpoint entry (in %) that the trend's setpoint scale uses.
    virtual void SetManualSetpoint(float percent) = 0;
};

// A page whose entries go to the device when setup mode is left: Configure and Calibrate (its
// tuning values).
class EditPageHooks : public kv::appkit::EditPageHooks {
public:
    virtual void ReadInfoFields() = 0;
};

// A page the sheet only switches on and off and refreshes: Check (its controls), Diagnostics
// (its tests; its device identity).
class PageHooks {
public:
    virtual ~PageHooks() = default;
    virtual void EnableControls(bool enable) = 0;
    virtual void ReadInfoFields() = 0;
};

class CheckHooks : public PageHooks {
public:
    // Takes the I/P output back to the control loop when the page had set it.
    virtual void UnsetIPIfSet() = 0;
};

struct Jvp2PageSet {
    MonitorHooks* monitor = nullptr;
    EditPageHooks* configure = nullptr;
    EditPageHooks* calibrate = nullptr;
    CheckHooks* check = nullptr;
    PageHooks* diagnostics = nullptr;
};

// What the routines need of the sheet's tabs.
class Jvp2SheetView {
public:
    virtual ~Jvp2SheetView() = default;
    virtual void ActivatePage(Jvp2Page page) = 0;
};

}  // namespace kv::jvp2
