#pragma once
// The Check page of the positioner programs without widgets, driven by a table: the read-outs
// as data (label, source, how shown), the periodic raw-data read of the page's timer (a quiet
// request that yields to a busy server and comes back sooner), Set I/P and UnSet I/P, Full Open
// and Full Closed, and the greying of the page's menus. The program supplies the device side
// through CheckDevice. UI thread only.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hart/NoWaitBlock.h"

class CmdCtrlBlock;

namespace kv::appkit {

inline constexpr int kCheckTimer = 7;
// The raw-data read of the page's timer and the I/P write.
inline constexpr int kCheckReadRawData = 141;
inline constexpr int kCheckWriteIP = 160;

// How a read-out is stored: a real number or a 16-bit count. Reals and scaled counts show with
// their field's decimals, plain counts show as integers.
enum class CheckValue { Real, Int16, UInt16 };

struct CheckField {
    int control;         // the read-out's control id on the page
    const char* label;   // its caption
    const char* source;  // the bound variable it shows
    CheckValue value = CheckValue::Real;
    double scale = 1.0;     // applied before display (hundredths of a degree to degrees)
    bool pressure = false;  // shown only when pressure sensors are fitted; zeroed when not
    int decimals = 2;       // of a real or scaled read-out (CheckDevice::Decimals may choose)
};

// The read-outs of the JVP2 and JVP II XR Check pages: position and the stops, the signal, the
// board temperatures, the I/P and the pressure. The devices keep the temperatures differently: as
// reals, or as 16-bit counts of hundredths of a degree (`temperature` Int16, `scale` 0.01).
std::vector<CheckField> StopsAndIPCheckFields(CheckValue temperature, double temperatureScale);

struct CheckOptions {
    std::chrono::milliseconds period{3000};
    std::chrono::milliseconds busyRetry{500};  // after a read the busy server did not take
    int noAnswerDisplay = 100;                 // the Monitor's display code: no device answers
    int ipLowest = 500;
    int ipHighest = 65000;
    // A value above this is sent as this (a device that takes one count less than the entry's
    // limit).
    int ipHighestSent = 65000;
    int ipRelease = 0;  // the value UnSet I/P writes: the I/P back to the control loop
    // The message of an entry outside the limits; an entry that is not an integer gets
    // "Please enter an integer", or, with nonNumberIsZero, counts as 0 (and so is out of range).
    const char* rangeSymbol = "sCL5_78";
    bool nonNumberIsZero = false;
    int setIPLevel = 4;   // access level for Set I/P and UnSet I/P
    int strokeLevel = 1;  // access level for Full Open and Full Closed
    int editingLevel = 2;
    // The menus offer Full Open and Full Closed, or Report Setup and Report instead.
    bool reportItems = false;
    const char* title = "";  // the boxes' caption
    int timerId = kCheckTimer;
    // The timer runs only while the page is enabled (the device in the mode the page needs);
    // otherwise whenever the page is active.
    bool timerWhileEnabledOnly = false;
};

// What the page needs of the program and its device.
class CheckDevice {
public:
    virtual ~CheckDevice() = default;
    // The bytes of the bound variable `name` (the program's binding; its names are fixed).
    virtual std::uint8_t* BoundBytes(std::string_view name) const = 0;
    // A read-out's value: its bound variable read as the field's kind says.
    virtual double Number(const CheckField& field) const;
    // Stores a real read-out's value into its bound variable (the pressure zeroed).
    virtual void SetNumber(const CheckField& field, double value);
    virtual bool PressureSensorsFitted() const = 0;
    // The decimals a real or scaled read-out shows (a pressure's may follow its unit).
    virtual int Decimals(const CheckField& field) const { return field.decimals; }
    // The Monitor's display code.
    virtual int DisplayCode() const = 0;
    virtual int UserLevel() const = 0;
    // One table-driven command through the program's server; the block's flags say whether it
    // waits. A failed server call throws.
    virtual void Send(int command, CmdCtrlBlock& block) = 0;
    virtual void FullStroke(bool open) = 0;
};

// The page's menu commands; the Tools menu and the context menu carry the same items.
enum CheckCommand : int {
    kCheckSetIP = 32815,
    kCheckUnSetIP = 32816,
    kCheckFullOpen = 32817,
    kCheckFullClosed = 32818,
    kCheckDetachTrend = 32824,
    kCheckHelp = 32820,
    kCheckReportSetup = 32900,
    kCheckReport = 32780,
};
inline constexpr int kCheckMenuSeparator = 0;

struct CheckMenuItem {
    int id;                  // kCheckMenuSeparator for a separator
    const char* textSymbol;  // the item's text in the program's text library
    bool greyed = false;
};
// Items are equal when their ids, texts and greying are.
bool operator==(const CheckMenuItem& a, const CheckMenuItem& b);
std::ostream& operator<<(std::ostream& out, const CheckMenuItem& item);

class CheckPageModel {
public:
    // `fields` and `device` outlive the model.
    CheckPageModel(const std::vector<CheckField>& fields, CheckDevice& device,
                   CheckOptions options = {});

    const std::vector<CheckField>& Fields() const { return m_fields; }
    const CheckOptions& Options() const { return m_options; }

    // The window exists: I/P not set, initialised.
    void OnInitDialog();
    // The read-outs as texts, in the table's order; the pressure fields first take 0 when no
    // pressure sensor is fitted and `resetPressure`.
    std::vector<std::string> Readings(bool resetPressure = false);
    // One tick of the page's timer: the new period and the read-outs, or nothing when the
    // device does not answer (the timer keeps its period, nothing is sent). The raw-data read
    // does not wait: the server's thread writes its reply into the bound values later, so the
    // read-outs are taken on a tick whose last read has ended, before the next one is sent.
    // While the last read is still under way, or after a busy server, the period is the short
    // retry and the read-outs are not taken.
    struct Tick {
        std::chrono::milliseconds period;
        std::optional<std::vector<std::string>> readings;
    };
    std::optional<Tick> OnTimer();

    // Set I/P from the entry's text: "Please enter an integer" for a non-integer, the range
    // message outside the limits, then OK/Cancel before the valve moves. The I/P counts as set
    // only when the device took the value. True when it did.
    bool SetIP(const std::string& entry);
    void UnSetIP();
    // Hands the I/P back before mode changes and other device operations.
    void UnsetIPIfSet();
    bool IPSet() const { return m_ipSet; }
    void FullOpen() { m_device.FullStroke(true); }
    void FullClosed() { m_device.FullStroke(false); }

    // Below the editing level the page is never editable.
    void EnableControls(bool editable);
    bool Editable() const { return m_editable; }
    bool Initialised() const { return m_initialised; }
    // The status of the timer's last raw-data read (kBlockPending while its reply may come).
    std::int32_t ReadStatus() const { return m_readBlock.Status(); }

    std::vector<CheckMenuItem> MenuItems(bool trendDetachable) const;

private:
    // Writes the I/P output; true when the device answered and took it.
    bool WriteIP(int value);

    const std::vector<CheckField>& m_fields;
    CheckDevice& m_device;
    CheckOptions m_options;
    // The timer's raw-data read: no wait, no error box, kept while a reply may still come.
    mutable NoWaitBlock m_readBlock{0, 0};
    std::chrono::milliseconds m_pendingFor{0};
    bool m_initialised = false;
    bool m_editable = false;
    bool m_ipSet = false;
};

}  // namespace kv::appkit
