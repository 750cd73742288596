#pragma once
// The status page of the table-driven positioners: a grid of indicator lamps over the device's
// fault bytes, read with one command while the page is shown and cleared with another. The lamps
// are data (which byte, which bit, which lit colour), so each program gives its table; the model
// keeps the bytes it showed last, so a periodic refresh only touches the lamps of bytes that
// changed, while activating the page takes the table again and redraws every lamp. No widgets: a
// view draws the lamps and runs the timer; the grid's rows and texts are data too (LampGridLayout),
// so a program describes its page without widget headers. UI thread only; server failures are
// thrown as KvComError and not caught here.

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "status/LampColors.h"

class CmdCtrlBlock;
class QMenu;

namespace kv::appkit {

struct StatusLamp {
    std::size_t byte = 0;  // index into LampGridOptions::byteNames
    int bit = 0;           // 0 is the least significant
    std::uint32_t litColor = kLampRed;
    std::uint32_t unlitColor = kLampGreen;
};

// A lamp lit while a bound value reads below a limit instead of by a fault bit (the older
// positioner's "Low Power": the loop signal under 3.8 mA); a value that is not a number leaves it
// dark. Its entry in the lamp table gives only its colours.
struct ValueLamp {
    std::size_t lamp = 0;  // index into the lamp table
    std::string name;      // the bound value, read with LampGridOptions::readValue
    float below = 0.0F;
};

// A static text of the page that the status sets (its id, text and enabled state).
struct StatusLabel {
    int id = 0;
    std::string text;
    bool enabled = true;

    bool operator==(const StatusLabel&) const = default;
};

// One clear button: its question (Yes/No; an empty question clears without asking) and the clear
// flag it sends; a negative flag sends the command without setting one.
struct StatusClear {
    std::string question;
    int flag = -1;
};

struct LampGridOptions {
    std::vector<std::string> byteNames;  // the bound fault bytes, in the order they are shown
    // The lamp table as the device needs it now (a sensor option may change which bit drives a
    // lamp); the lamp index is the position in it, and its length must not change.
    std::function<std::vector<StatusLamp>()> lamps;
    std::vector<ValueLamp> valueLamps;
    // The labels set whenever byte `labelByte` is shown; none when empty.
    std::size_t labelByte = 0;
    std::function<std::vector<StatusLabel>()> labels;
    int readCommand = 136;
    int clearCommand = 138;
    std::string clearFlagName = "ClearFaultsFlag";
    std::vector<StatusClear> clears;
    // Whether the clear buttons may be used, decided each time the page is activated (a device
    // clears its faults only in some modes); absent: always.
    std::function<bool()> clearAllowed;
    std::string caption;  // of the clear questions
    int timerId = 4;
    std::chrono::milliseconds period{4000};
    // The Monitor shows "no answer from the device": the status is not read then.
    int noAnswerDisplay = 100;
    std::function<int()> displayCode;
    // The device access: a bound byte by name, a bound byte written, a command sent (throws).
    std::function<std::uint8_t(const std::string&)> readByte;
    // A bound value by name, for the value lamps only.
    std::function<float(const std::string&)> readValue;
    std::function<void(const std::string&, std::uint8_t)> writeByte;
    std::function<void(int command, CmdCtrlBlock& block)> send;
};

class LampGridView {
public:
    virtual ~LampGridView() = default;
    virtual void SetLampColors(std::size_t lamp, std::uint32_t lit, std::uint32_t unlit) = 0;
    virtual void SetLampLit(std::size_t lamp, bool lit) = 0;
    virtual void ShowLabel(const StatusLabel& label) = 0;
    virtual void EnableClears(bool /*enable*/) {}
    virtual void SetTimer(int id, std::chrono::milliseconds period) = 0;
    virtual void KillTimer(int id) = 0;
    // Repaint at once (the exchange held the thread).
    virtual void Repaint() = 0;
};

class LampGridStatus {
public:
    LampGridStatus(LampGridOptions options, LampGridView& view);

    // The lamp table with its colours, the cache cleared.
    void OnInitDialog();
    // Every lamp redrawn, then the timer; the clear buttons by LampGridOptions::clearAllowed.
    void OnSetActive();
    void OnKillActive();
    void OnTimer(int id);
    // `force` takes the lamp table again and redraws every lamp; otherwise only the lamps of
    // bytes that changed since last shown, by the table taken last.
    void ShowStatus(bool force);
    // The clear button `index`: its question; Yes stops the timer, clears, shows and restarts it.
    // Nothing while the last activation did not allow clearing.
    void OnClear(std::size_t index);
    bool ClearsEnabled() const { return m_clearsEnabled; }

    const std::vector<std::uint8_t>& ShownBytes() const { return m_cache; }
    const LampGridOptions& Options() const { return m_options; }

private:
    // The lamp table as the device needs it now (an option read since may change it).
    void TakeLampTable();
    // Each value lamp redrawn when forced or when its state changed.
    void ShowValueLamps(bool force);

    LampGridOptions m_options;
    LampGridView& m_view;
    std::vector<StatusLamp> m_lamps;
    // 1 for the lamps that a value drives, by lamp index.
    std::vector<char> m_valueLamp;
    std::vector<std::uint8_t> m_cache;
    // The lit state each value lamp showed last, in the order of LampGridOptions::valueLamps.
    std::vector<char> m_valueLit;
    bool m_clearsEnabled = true;
};

// One row of the grid: its label (id for the status's label changes, 0 when fixed) and the lamp
// of each column (an index into the lamp table, -1 for none). A hidden row holds lamps the
// program sets but does not show.
struct LampGridRow {
    const char* group;
    int labelId;
    const char* label;
    std::vector<int> lamps;
    bool labelEnabled = true;
    bool hidden = false;
    // The group box's title when two boxes share one (the group names the box); null: the group.
    const char* title = nullptr;
};

struct LampGridLayout {
    std::vector<QString> columns;  // the column heads ("C", "H")
    std::vector<LampGridRow> rows;
    QString note;
    std::vector<QString> clearButtons;  // one per LampGridOptions::clears entry
    QString helpText;                   // the Help item of the menus
    std::function<void()> help;
    // The program's own Tools and pop-up menu; absent: only the Help item.
    std::function<void(QMenu& menu)> buildMenu;
};

}  // namespace kv::appkit
