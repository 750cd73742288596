#pragma once
// What the main sheet of Orlent JVP calls on its pages: one small interface per kind of page,
// which each page implements once it is built (tests fake them). A page the program does not
// have yet is a null pointer in Jvp1PageSet, and the sheet leaves it out of its sequences. UI
// thread only.

#include "sheet/EditPageHooks.h"

namespace kv::jvp {

// The sheet's pages, for the sheet's view of its tabs.
enum class Jvp1Page {
    Monitor,
    Trend,
    Configure,
    ControllerConfig,
    Calibrate,
    Diagnostics,
    Status,
    Check,
    Controller,
    ControllerSettings,
};

class MonitorHooks {
public:
    virtual ~MonitorHooks() = default;
    // The mode commands; each leaves the device's answer in the bound "Mode". Manual returns 1
    // when the device ended in Manual mode, 0 when the user declined, a page refused to be left
    // or the device did not take the mode.
    virtual int OnSetManualMode() = 0;
    virtual void OnSetNormalMode() = 0;
    virtual void OnSetConfigureMode() = 0;
    virtual void OnSetCalibrateMode() = 0;
    virtual void OnSetDiagnosticMode() = 0;
    // The mode the Monitor shows: the device's, 56 while a procedure runs, 100 without answer.
    virtual int DisplayedMode() const = 0;
    virtual void ShowIdentity() = 0;
};

// A page whose entries go to the device when its mode is left: Configure, Calibrate (its tuning
// values) and Controller Config. A write is taken when each command is answered with status 1.
class EditPageHooks : public kv::appkit::EditPageHooks {
public:
    // The page's values read from the device into the bound variables.
    virtual void ReadDeviceValues() = 0;
    virtual void RefreshValues() = 0;
    // The entries were stored for a write that was then not sent (the other page of an Apply
    // or a Leave was not taken): the page stays modified until a write of it is taken or the
    // device's values are loaded again, as after a write of its own that was not taken.
    virtual void MarkUnwritten() = 0;
    // Puts back the bound values (and what the program derives from them) that the page's
    // entries replaced at a store whose write was not taken, so that the program holds the
    // device's values again; false when there were none. Pages whose store leaves nothing behind
    // have none.
    virtual bool DropUnwrittenStore() { return false; }
};

// Stores `first`'s and then `second`'s entries (either may be null) and writes them in that
// order. When the first write is not taken (or the line fails), the second page is not sent:
// the line or the device would refuse it as well, and each of its commands would block the
// program for a time-out; its stored entries stay a change (MarkUnwritten). Each page tells its
// own refusal. False when a write was not taken.
bool StoreAndWrite(EditPageHooks* first, EditPageHooks* second);

// A page the sheet only switches on and off and refreshes: Check, Diagnostics (its tests),
// Controller and Controller Settings (their editing).
class PageHooks {
public:
    virtual ~PageHooks() = default;
    virtual void EnableControls(bool enable) = 0;
    // The identity texts (and what the page shows of the device's state) from the bound
    // variables again; entries the user typed stay.
    virtual void RefreshValues() = 0;
    // The entries from the bound variables again, unapplied edits dropped (after a device data
    // file was written to the device): Controller Settings; the other pages hold no entries.
    virtual void LoadDeviceValues() {}
    // After each live read of the Monitor: the Controller page shows the controller's values;
    // the other pages show none.
    virtual void ShowLiveValues() {}
    // The Monitor lost the line: the Controller page shows none of the values read before; the
    // other pages show none anyway.
    virtual void ClearLiveValues() {}
};

class TrendHooks {
public:
    virtual ~TrendHooks() = default;
    virtual void RefreshTag() = 0;
    virtual void ShowControllerAxis() = 0;
    virtual void HideControllerAxis() = 0;
    // One sample of the Monitor's live values.
    virtual void AddSamples() = 0;
    // The tag and the mode after a mode change.
    virtual void UpdateTagAndMode() = 0;
    // The controller axis rounded again from its own ends after the device left Calibrate mode
    // (`controllerOn`: the controller's switch as the device reported it; the axis keeps whether
    // it is shown, which the controller pages decide).
    virtual void RescaleControllerAxis(bool controllerOn) = 0;
};

struct Jvp1PageSet {
    MonitorHooks* monitor = nullptr;
    TrendHooks* trend = nullptr;
    EditPageHooks* configure = nullptr;
    EditPageHooks* calibrate = nullptr;
    EditPageHooks* controllerConfig = nullptr;
    PageHooks* check = nullptr;
    PageHooks* diagnostics = nullptr;
    PageHooks* controller = nullptr;
    PageHooks* controllerSettings = nullptr;
};

// What the routines need of the sheet's tabs.
class Jvp1SheetView {
public:
    virtual ~Jvp1SheetView() = default;
    virtual void AddPage(Jvp1Page page) = 0;
    virtual void RemovePage(Jvp1Page page) = 0;
    virtual void ActivatePage(Jvp1Page page) = 0;
    // The trend page's window exists (it is not detached and has been shown).
    virtual bool TrendWindowExists() const = 0;
};

}  // namespace kv::jvp
