#pragma once
// What the Monitor models of the table-driven positioners ask of their page alike. Each
// program's view interface adds its own rows and sheet work on top of it (as a virtual base, so
// that PositionerMonitorPage serves these for every program's page); tests record it.

#include <string>

#include "hart/HartStatusText.h"

namespace kv::appkit {

class PositionerMonitorView {
public:
    virtual ~PositionerMonitorView() = default;
    // Lets the UI thread handle what is waiting while a start runs.
    virtual void Pump() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // The picture window shown while the start runs goes.
    virtual void CloseDevicePicture() = 0;
    // The line is lost: no value, status text or lamp of the device is shown any more.
    virtual void ClearReadouts() = 0;
    virtual void ShowStatus(const std::string& text, bool moreStatus) = 0;
    virtual void EnableSetupWizard(bool enable) = 0;
    // The main sheet finished its initialisation (mode displays wait for it).
    virtual bool SheetReady() = 0;
    // Ends the sheet's modal run at once (a device the program does not serve).
    virtual void EndSheet() = 0;
};

// The status of a poll's response word: its text, with the More Status lamp for the device's
// "more status available" bit; none for a word of 0.
inline void ShowResponseStatus(PositionerMonitorView& view, int word) {
    constexpr int kMoreStatusAvailable = 0x10;
    if (word != 0) {
        view.ShowStatus(HartStatusText(word), (word & kMoreStatusAvailable) != 0);
    } else {
        view.ShowStatus(std::string(), false);
    }
}

}  // namespace kv::appkit
