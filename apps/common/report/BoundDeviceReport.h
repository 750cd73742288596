#pragma once
// The report keywords of the table-driven positioner programs (BuildDeviceReport): each keyword
// of a template is made from the program's bound variables (by parameter name), its three valve
// signature records and a few values the program keeps. The keywords are a table of rows, each
// naming a rule and what it reads; a program with other keywords or other readings gives its own
// table. Names are compared exactly (case-sensitive) in table order; an unknown or empty name,
// an index outside the data (a signature point outside 0..17, a curve byte outside 0..19), a
// switch type or state past its text table and a variable the program lacks give "?????" (the
// last two logged) and the report goes on. UI thread (reads the bound variables).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/PositionerReportText.h"
#include "report/TemplateCopy.h"

namespace kv::appkit {

inline constexpr char kUnknownKeyword[] = "?????";

// One valve signature as command 192 delivers it: points 0..8 and 9..17 are the two strokes at
// 10 % to 90 % travel, each a fraction 0..255 of the spring range (scaled counts); the raw speed.
struct SignatureSummary {
    std::array<std::uint8_t, kSignaturePoints> signature{};
    std::int16_t lowerSpringRange = 0;
    std::int16_t upperSpringRange = 0;
    std::uint8_t speed = 0;
    friend bool operator==(const SignatureSummary&, const SignatureSummary&) = default;
};

// The records of the device's curve selectors 0 (current), 1 (saved) and 2 (baseline).
struct ReportSignatures {
    SignatureSummary current;
    SignatureSummary saved;
    SignatureSummary baseline;
    friend bool operator==(const ReportSignatures&, const ReportSignatures&) = default;
};

enum class SignatureSlot { Current, Saved, Baseline };

// How a keyword's text is made from what its row names.
enum class KeywordRule {
    Text,              // the variable's text, "%s"
    Date,              // "Date" (day, month, year - 1900) as a HART date
    Long,              // signed 32-bit, "%ld"
    Unsigned,          // unsigned 32-bit, "%u"
    Byte,              // unsigned 8-bit, "%d"
    Word,              // unsigned 16-bit, "%d"
    Signed16,          // signed 16-bit, "%d"
    Float1,            // "%6.1f"
    Float2,            // "%6.2f"
    FloatShort,        // "%0.1f"
    Hundredths,        // signed 16-bit hundredths, "%6.1f"
    Tenths,            // unsigned 16-bit tenths, "%6.1f"
    SignedTenths,      // signed 16-bit tenths, "%6.1f"
    Hours,             // seconds as whole hours, "%ld"
    Fixed,             // the row's text
    Mode,              // "Mode" and "SubMode" as a text
    ModeByState,       // "Mode" as a display state: 4, 3, 5, 8 sCL5_55..sCL5_58, else sCL5_59
    HardwareRevision,  // the hardware revision the program keeps, "%d"
    Pressure,          // float pressure when an option bit of `mask` is set, else "N/A"
    SupplyPressure,    // as Pressure, below the supply firmware bit 2 cleared in the device first
    PressureUnits,     // the unit's name with a pressure sensor, else empty
    PressureLimited,   // float pressure with a sensor (else empty); "###" outside lowLimit..mask
                       // counts (value / factor) or not a number
    ScaledSpring,      // a record's lower (mask 0) or upper (1) spring range, scaled pressure
    Speed,             // a record's speed byte shifted right by `mask`
    Signature,         // a record's point (with an index) or its table
    Flag,              // onText when a bit of `mask` in byte `element` is set, else offText
    ErrorTime,         // the time when the enable is on, else sCL5_64
    ErrorFailTime,     // the time when both enables are on, else sCL5_64
    ErrorSeconds,      // the program's first error time when not negative, else sCL5_64
    ErrorFailSeconds,  // its second when both are not negative, else sCL5_64
    Language,          // sCL5_73 for 0, else sCL5_74
    ButtonLock,        // (NOT the variable) AND 3 through sCL5_72
    Characterization,  // the program's kept selection as sCL5_65..sCL5_69_1, else sCL5_69
    CurveForge,        // a curve byte (with an index) or the curve table
    DeadZone,          // the program's dead zone in percent, "%6.2f"
    StrokeOpen,        // the stroke time of "Damping" opening
    StrokeClose,       // and closing
    SwitchType,        // sHC200 entry of the type (low 7 bits) with switches, else "N/A"
    SwitchAction,      // sHC302 entry 1 when a bit of `mask` is set, 0 when not; with switches
    SwitchValue,       // the value for switch types (type AND `mask`) 5 and 6; with switches
    SwitchState,       // sHC302 entry of the state; with switches
    SwitchStateReversed,  // sHC302 entry 1 - state; with switches
    OptionText,        // the Monitor's option description
    OptionByte,        // byte `element` of "OptionConfig", "%d"
    // The rules of the older positioner's table (Orlent JVP); `format` is the row's printf format.
    FloatFormat,    // a float x factor + offset
    Int16Format,    // a signed 16-bit value x factor + offset
    Int16Rounded,   // the same as a float rounded to `mask` decimals first
    IntegerFormat,  // a signed 16-bit value
    ByteShifted,    // an unsigned byte shifted right by `mask`, "%d"
    KeptInteger,    // the program's kept value named by `variable`, as a whole number
    KeptTime,       // a kept time in seconds, "%6.1f s" when it is >= 0, else sCL5_64
    KeptFailTime,   // the kept time when it and the kept time `second` are >= 0, else sCL5_64
    UnitName,       // the name of a unit code
    ReverseType,    // " " when bit 0x08 is clear, else "HW" with bit 0x80 and "SW" without
    ModeNumber,     // the mode by number: 3 sCL5_56, 4 sCL5_55, 5-7 sCL5_57, 8 sCL5_58
    StartupMode,    // sHC150 (bit 0x08), sHC153 (0x20), sHC151 (0x10), else sHC152
    CodedCharacterization,  // (byte >> 4) & 7: 1 sCL5_66, 2 sCL5_65, 3 sCL5_67, 4 sCL5_68
    ButtonLevel,            // (the variable AND 3) through sCL5_72
    SpringEnd,              // the float spring range's lower (mask 0) or upper (1) end
    RangeSignature,         // a signature over the float spring range `second`..`upper`
    ScaledRangeSignature,   // a signature over the 16-bit spring range `second`..`upper` x factor
    PointList,              // the ten-pair custom curve, each byte x factor
};

struct BoundKeyword {
    const char* name;
    KeywordRule rule;
    const char* variable = nullptr;  // the variable read, or the row's fixed text
    const char* second = nullptr;    // a second variable (enable, switch value)
    unsigned mask = 0;  // option, flag or switch bits, upper limit, shift or spring end
    int element = 0;                 // a byte of the variable, or the signature slot
    const char* onText = nullptr;    // texts of a flag
    const char* offText = nullptr;
    const char* upper = nullptr;   // the upper spring end of a signature
    const char* format = nullptr;  // the printf format of the ...Format and Kept rules
    double factor = 1.0;           // the scale of a raw value
    double offset = 0.0;
    int lowLimit = 0;  // the lowest count a limited pressure shows
    // Below this firmware number the keyword gives "N/A" (Pressure) or an empty text.
    int firmware = 0;
};

// What the keywords read of the program.
struct BoundReportSource {
    // The bytes of a bound variable by parameter name (writable: one keyword clears an option
    // bit); throws for a name the program does not bind.
    std::function<std::span<std::uint8_t>(std::string_view name)> bytes;
    std::function<const ReportSignatures&()> signatures;
    std::function<int()> firmwareNumber;
    std::function<std::string()> optionText;  // the Monitor's option description
    std::function<int()> characterization;    // the selection kept after command 210
    std::function<double()> deadZonePercent;  // kept after the tuning read
    std::function<int()> hardwareRevision;    // kept after command 0
    // The position error times 1 and 2 in seconds, negative when switched off.
    std::function<std::pair<double, double>()> errorSeconds;
    std::span<const BoundKeyword> keywords;   // the program's table
    // Below this firmware number SupplyPressure clears bit 2 of the first option byte first.
    int supplyBitFirmware = 30105;
    // Values the program keeps beside the bound variables, by name (the Kept rules).
    std::function<double(std::string_view name)> keptValue;
    // Every keyword reads "PresUnits" and the first "OptionConfig" byte first; a program without
    // option bytes (Orlent JVP) reads neither and has no rule that needs them.
    bool readsOptionBytes = true;
    // The spring range (float bound variables) beyond which the SpringEnd and RangeSignature
    // rules give an empty text: either end or the span larger than this (0: no limit).
    double springRangeLimit = 0.0;
    // The line break of the RangeSignature and PointList tables in HTML templates (the first
    // break of a signature table is "<br>" alone).
    const char* htmlLineBreak = "<br>";
};

// The keywords of Orlent JVP II XR.
std::span<const BoundKeyword> PositionerReportKeywords();

// A program's table made from another's: the `dropped` names left out, each row of `changed`
// in place of the row of its name, or added when there is none.
std::vector<BoundKeyword> ChangedKeywords(std::span<const BoundKeyword> base,
                                          std::span<const char* const> dropped,
                                          std::span<const BoundKeyword> changed);

// The text of one keyword; `index` is kNoKeywordIndex without brackets.
std::string BuildDeviceReport(const BoundReportSource& source, const std::string& name, int index,
                              TemplateKind kind);

}  // namespace kv::appkit
