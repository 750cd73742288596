#pragma once
// The positioner configuration fields that the Configure page carries besides its panel tabs:
// limits, tight shutoff, bumpless transfer, rate limits, characterization, output switches,
// input signal range, identification texts, polling address, pressure units. The main sheet
// uses them when the device enters and leaves setup mode (EnableControls, ValidateEntries,
// IsModified, StoreVariables, WriteToDevice).
//
// A page that hides the fields and never loads them (Orlent Pallas: `shown` false) keeps them
// out of leaving setup mode: its check passes, it is never modified, and it stores and writes
// nothing. A page that shows them follows the rules below; a program whose Configure page is
// built on this one overrides the hooks where its rules differ. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::pallas {

inline constexpr int kLegacyFunctionLowLimit = 5;
inline constexpr int kLegacyFunctionHighLimit = 6;

struct LegacyOutput {
    int function = -1;  // 0..7; -1: none chosen
    float value = 0.0F;
    int normalState = -1;  // 0 "Closed", 1 "Open"; -1: none chosen
};

// The fields' values as their controls hold them (construction values: flags off, choices none,
// numbers 0, texts empty).
struct LegacyValues {
    bool bumpless = false;
    int bumplessSpeed = 0;
    bool overrideLimits = false;
    bool tightShutoff = false;
    float tightShutoffValue = 0.0F;
    bool lowerLimit = false;
    float lowerLimitValue = 0.0F;
    bool upperLimit = false;
    float upperLimitValue = 0.0F;
    bool rateDown = false;
    bool rateUp = false;
    float rate = 0.0F;
    float nearPosition = 0.0F;
    float errorBand = 0.0F;
    bool error1Enable = false;
    float time1 = 0.0F;
    bool error2Enable = false;
    float time2 = 0.0F;
    float lowSignal = 0.0F;
    float highSignal = 0.0F;
    float rangeLow = 0.0F;
    float rangeHigh = 0.0F;
    int characterization = -1;
    long long assemblyNumber = 0;
    int pollingAddress = 0;
    std::string tag;
    std::string descriptor;
    std::string message;
    std::array<LegacyOutput, 2> outputs{};
    int inputSwitchFlag = 0;
    std::string pressureUnits;
    std::string date;
};

// What the I/O Configure dialog edits: copies of the fields, taken back after its OK.
struct LegacyIOCopies {
    bool setupEnabled = false;
    float rangeLow = 0.0F;
    float rangeHigh = 0.0F;
    int inputSwitchFlag = 0;
    float highSignal = 0.0F;
    float lowSignal = 0.0F;
    std::array<LegacyOutput, 2> outputs{};
};

// One check of ValidateEntries: the text symbol shown when `fails` holds (`format` > 0: the
// text is a format taking that number).
struct LegacyCheck {
    const char* symbol;
    std::function<bool(const LegacyValues&)> fails;
    int format = 0;
};

// Where a program's positioner differs from the shared rules.
struct LegacyRules {
    // The change check leaves out a value whose box is off (limits, rate, times, tight shutoff,
    // transfer time), and a limit or rate that differs clears "Position Limits Protected".
    bool onlyEnabledValues = false;
    // The store writes "Position Limits Protected" as NOT the override box; else the box is only
    // loaded and the protection changes through the limit handlers alone.
    bool storesLimitProtection = true;
    // Time 1 below this is refused by the check, and becomes 10 when stored or switched on.
    float shortestTime1 = 0.0F;
};

class LegacyFields {
public:
    explicit LegacyFields(bool shown, LegacyRules rules = {});
    virtual ~LegacyFields();
    LegacyFields(const LegacyFields&) = delete;
    LegacyFields& operator=(const LegacyFields&) = delete;

    bool Shown() const { return m_shown; }
    LegacyValues& Values() { return m_values; }
    const LegacyValues& Values() const { return m_values; }
    // Set once the page's window is there.
    void SetInitialised(bool initialised) { m_initialised = initialised; }
    bool Initialised() const { return m_initialised; }
    bool SetupEnabled() const { return m_setupEnabled; }
    bool Modified() const { return m_modified || m_pending; }

    // Setup mode entered (1, with write protection off) or left (0); below user level 2 never.
    void EnableControls(bool enable);
    // Whether control `id` is enabled (the legacy Apply 1160 by the modified flag).
    virtual bool ControlEnabled(int id) const;
    // The first failing check is shown (OK box) and false returned; true outside setup.
    bool ValidateEntries();
    bool IsModified();
    // Throws CKvHartRspOvrException, before anything is stored, when "Date" holds fewer than
    // three elements.
    void StoreVariables();
    // 1 when every write was answered with success; 0 when one was not (the device object has
    // shown it, the later writes still went): the fields then count as modified until a write
    // goes through, so their entries are written again.
    int WriteToDevice();
    // The legacy Apply (1160): checked, then stored and written when modified.
    void OnApply();
    void ReadInfoFields();

    // Field handlers. A check box set or cleared (its edit shown with it; a hidden edit's value
    // goes back to its default: transfer time 200, tight shutoff 0, lower limit 0, upper limit
    // 100, rate 0.8 once neither UP nor DOWN is checked). The time boxes go through their own.
    void OnCheckBox(int id, bool checked);
    // Whether the value edit `id` is shown (1057, 1069, 1071, 1073, 1083, 1065; 1066 never).
    bool EditShown(int id) const;
    // A limit box or edit touched: "Position Limits Protected" 0 at once.
    void OnLimitTouched();
    void OnError1Enable(bool checked);
    // The time-2 box always ends unchecked.
    void OnError2Enable();
    // Any change: the modified flag again.
    void OnFieldChanged();
    // The I/O Configure dialog on copies of the fields; what its OK gives back becomes the
    // fields' values (and marks the change), so the legacy Apply writes it.
    void OnConfigureIO();

    // Reads the controls into Values(); false when one cannot be read (its message shown).
    // Unset: there are no controls and the values stand as they are.
    std::function<bool()> exchange;
    // Shows Values() in the controls.
    std::function<void()> show;
    // After the store: the main sheet refreshes its pages.
    std::function<void()> refreshPages;
    // After a good 171/179: the trend page takes the pressure unit code and scale.
    std::function<void(int code, double scale)> setPressureUnits;
    // Configure I/O: the I/O Configure dialog, where the program has one; the edited copies
    // after its OK, none after Cancel.
    std::function<std::optional<LegacyIOCopies>(const LegacyIOCopies&)> openIOConfigure;

protected:
    // The checks in their order.
    virtual std::vector<LegacyCheck> Checks() const;
    // The stored times (`Position Error 1 time` and `2 time` on their second store).
    virtual float StoredTime1(float time1) const;
    virtual float StoredTime2(float time2) const;
    // Values of the program's own stored with the texts (none here).
    virtual void StoreProgramValues() {}
    // The polling address the change check compares the field with.
    virtual int ComparedPollingAddress() const;
    virtual bool IsCommandAllowed(int command) const;
    // Sends `commands` (number, sub-command) under the HART lock; true when every one was
    // answered with success.
    virtual bool SendGroup(std::initializer_list<std::pair<int, int>> commands);
    virtual void SetServerPollingAddress(int address);
    // Whether WriteToDevice writes the polling address (command 6): not over a snap-on
    // connection.
    virtual bool SendsPollingAddress() const;
    // A reload from the device: the entries are the device's again.
    void ClearModified() {
        m_modified = false;
        m_pending = false;
    }
    // A change the field comparison cannot see (an edited curve): modified until written.
    void MarkModified() { m_pending = true; }

private:
    bool ReadControls();
    bool Differs();
    bool LimitsDiffer(bool all) const;
    bool OtherValuesDiffer(bool all) const;
    void StoreTexts();
    void StoreDate();

    bool m_shown;
    LegacyRules m_rules;
    bool m_initialised = false;
    // Entries that wait for the device whatever the comparison says: a write that was not
    // taken (the entries are already in the variables) or an edited curve.
    bool m_pending = false;
    bool m_setupEnabled = false;
    bool m_modified = false;
    LegacyValues m_values;
};

// The pressure unit code of a unit text: "bar" 7, "kPa" 12, anything else 6 (psi).
int LegacyPressureCode(const std::string& units);
// The trend's pressure scale of a unit code.
double LegacyPressureScale(int code);
// Whether a date text passes the date check (its length, its form and the calendar).
bool IsLegacyDate(const std::string& text);

}  // namespace kv::pallas
