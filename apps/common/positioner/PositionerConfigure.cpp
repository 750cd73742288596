/*
 * Converts between the bound values and what a Configure page shows or accepts: unit codes, flag
 * bits and fixed-width text fields. ShownField sends a stored field through FieldText and then
 * PaddedUpper, which gives it the form a typed text takes in PaddedUpper, so the two can be
 * compared directly. SaveCustomCurve is the one function here that changes bound data and waits
 * for the device.
 */
#include "positioner/PositionerConfigure.h"

#include <algorithm>
#include <span>

#include "dialogs/PackedAsciiEntry.h"
#include "helpers/PaddedText.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ExportedTexts.h"

namespace kv::appkit {

namespace {

// HART pressure unit codes the pages offer.
constexpr std::uint8_t kPageUnitsPsi = 6;
constexpr std::uint8_t kPageUnitsBar = 7;
constexpr std::uint8_t kPageUnitsKpa = 12;

}  // namespace

std::uint8_t PressureUnitCode(std::string_view unit) {
    if (unit == "bar") {
        return kPageUnitsBar;
    }
    return unit == "kPa" ? kPageUnitsKpa : kPageUnitsPsi;
}

const char* PressureUnitName(std::uint8_t code) {
    if (code == kPageUnitsBar) {
        return "bar";
    }
    return code == kPageUnitsKpa ? "kPa" : "psi";
}

bool OutsideRange(float value, float lowest, float highest) {
    // NaN fails both comparisons, so the negation counts it as outside; value < lowest || value >
    // highest would let it in.
    return !(value >= lowest && value <= highest);
}

std::uint8_t WithBit(std::uint8_t byte, std::uint8_t mask, bool set) {
    // The operators work in int, and the cast brings the result back to eight bits: 0x8C with mask
    // 0x04 cleared gives 0x88.
    return static_cast<std::uint8_t>(set ? byte | mask : byte & ~mask);
}

bool HasBit(std::uint8_t byte, std::uint8_t mask) {
    return (byte & mask) != 0;
}

std::string RawField(const std::uint8_t* bytes, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(bytes), width);
}

std::string FieldText(const std::uint8_t* bytes, std::size_t width) {
    std::string text = RawField(bytes, width);
    // Without a zero, find returns npos, and erase would throw for a position beyond the end. The
    // minimum turns it into size(), where erase removes nothing.
    text.erase(std::min(text.find('\0'), text.size()));
    // For a text of blanks alone npos + 1 wraps to 0 and everything goes; "AB  " is cut from index
    // 2.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string PaddedUpper(std::string_view text, std::size_t width) {
    std::string field(width, ' ');
    kv::devframework::CopyUpperPadded(text, std::span<char>(field.data(), width));
    return field;
}

std::string ShownField(const std::uint8_t* bytes, std::size_t width) {
    return PaddedUpper(FieldText(bytes, width), width);
}

void TellWarning(std::string_view text, const char* title) {
    (void)kv::platform::GetNotifier().MessageBox(std::string(text), title, MB_OK | MB_ICONWARNING);
}

const char* PackedTextRefusal(std::string_view tag, std::string_view descriptor,
                              std::string_view message) {
    const struct {
        std::string_view text;
        const char* symbol;
    } texts[] = {{tag, kv::rc::symbol::kTagCharsRefused},
                 {descriptor, kv::rc::symbol::kDescriptorCharsRefused},
                 {message, kv::rc::symbol::kMessageCharsRefused}};
    // The order of the table decides which refusal is told when several texts are bad.
    for (const auto& text : texts) {
        if (kv::dialogs::HoldsRefusedPackedChar(text.text)) {
            return text.symbol;
        }
    }
    return nullptr;
}

bool SaveCustomCurve(const CustomCurve& curve, CustomCurve& stored,
                     const std::function<bool()>& write, std::chrono::milliseconds settle) {
    const CustomCurve before = stored;
    // Set before the write, because write gets no curve as an argument; the copy above is what a
    // refused write puts back.
    stored = curve;
    if (!write) {
        return true;
    }
    if (!write()) {
        stored = before;
        return false;
    }
    kv::platform::Sleep(settle);
    return true;
}

}  // namespace kv::appkit
