#pragma once
// The procedures of a positioner Calibrate page's commands that the table-driven programs run
// alike: Full Open and Full Closed over the program's stroke, Reset to Factory with the program's
// texts sCL5_81 and sCL5_82, and Apply (the page's tuning checked and marked unchanged; a changed
// tuning stored and written under the wait cursor, a write the device did not take told). A
// program's commands derive from it and give the stroke, the send and the tuning's steps. UI
// thread only.

#include <string>
#include <utility>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/ResetToFactory.h"

namespace kv::appkit {

inline constexpr char kTuningWriteFailed[] =
    "The positioner did not take the tuning parameters; they are still to be applied.";

class CalibrateProcedures {
public:
    // `title` is the program's, of the boxes Reset to Factory shows.
    explicit CalibrateProcedures(std::string title) : m_title(std::move(title)) {}
    virtual ~CalibrateProcedures() = default;
    CalibrateProcedures(const CalibrateProcedures&) = delete;
    CalibrateProcedures& operator=(const CalibrateProcedures&) = delete;

    void OnFullOpen() { StrokeTo(true); }
    void OnFullClosed() { StrokeTo(false); }
    void OnResetToFactory() {
        (void)ResetToFactory({std::string(kv::rc::ProgramText("sCL5_81")),
                              std::string(kv::rc::ProgramText("sCL5_82")), m_title},
                             [this](int command) { return SendCommand(command); });
    }
    void OnApply() {
        if (!TakeTuningToApply()) {
            return;
        }
        WaitCursor(true);
        struct CursorBack {
            CalibrateProcedures& procedures;
            ~CursorBack() { procedures.WaitCursor(false); }
        } const cursorBack{*this};
        if (!StoreAndWriteTuning()) {
            (void)kv::platform::GetNotifier().MessageBox(kTuningWriteFailed, m_title,
                                                         MB_OK | MB_ICONWARNING);
        }
    }

protected:
    const std::string& Title() const { return m_title; }
    // Strokes the valve to its open or closed end and reads back where it went.
    virtual void StrokeTo(bool open) = 0;
    // One table-driven command; true when the device took it (a refusal has been shown).
    virtual bool SendCommand(int command) = 0;
    // Checks the page's tuning (a refusal told) and marks the page unchanged: true when a valid
    // tuning differs from what the device holds.
    virtual bool TakeTuningToApply() = 0;
    // The page's tuning stored into the bound values and written: true when the device took it.
    virtual bool StoreAndWriteTuning() = 0;
    virtual void WaitCursor(bool on) = 0;

private:
    std::string m_title;
};

}  // namespace kv::appkit
