#pragma once
// What the Configure pages of the table-driven positioners (JVP, JVP II XR, JVP2) decide alike:
// the pressure unit's HART code by the unit list's text and back, the range test of a typed
// value, a flag byte with one bit set or cleared, the refusal of identity texts packed ASCII
// cannot carry (GLMX's page too), and the save of an edited custom curve into the bound curve
// with the program's write of it. UI thread only (SaveCustomCurve writes the bound curve and
// waits on the platform clock); the rest are pure functions.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "positioner/Characterization.h"

namespace kv::appkit {

// The final assembly number's 24 bits; the identity texts' field widths; the upper limit stored
// while its box is off; the shortest Time 1, Time 2's distance above it and (JVP2, JVP II XR)
// the shortest Time 2.
// In a namespace of their own: other files of the library have constants of these names.
namespace configure {
inline constexpr std::uint32_t kAssemblyMask = 0xFFFFFF;
inline constexpr std::int64_t kLargestAssembly = kAssemblyMask;
inline constexpr std::size_t kTagWidth = 8;
inline constexpr std::size_t kDescriptorWidth = 16;
inline constexpr std::size_t kMessageWidth = 32;
inline constexpr float kUntickedUpperLimit = 100.0F;
inline constexpr float kTimeLowest = 1.0F;
inline constexpr float kTime2AboveTime1 = 2.0F;
inline constexpr float kTime2Lowest = 20.0F;
// The bits the three positioners keep alike in their flag bytes: "ConfigFlags1" bumpless
// transfer; "ConfigFlags2" the low and high limits, the characterization's three bits and tight
// shutoff; "ConfigFlags3" the local button lock.
inline constexpr std::uint8_t kBumplessBit = 0x40;
inline constexpr std::uint8_t kLowLimitBit = 0x04;
inline constexpr std::uint8_t kHighLimitBit = 0x08;
inline constexpr int kCharacterizationShift = 4;
inline constexpr std::uint8_t kCharacterizationMask = 0x70;
inline constexpr std::uint8_t kTightShutoffBit = 0x80;
inline constexpr std::uint8_t kButtonLockMask = 0x03;
// The HART writes of the three pages: configuration flags, error limits, the custom curve, tag
// and descriptor, message, final assembly number, polling address.
inline constexpr int kWriteConfig = 165;
inline constexpr int kWriteErrorLimits = 175;
inline constexpr int kWriteCustom = 172;
inline constexpr int kWriteTag = 18;
inline constexpr int kWriteMessage = 17;
inline constexpr int kWriteAssembly = 19;
inline constexpr int kWritePollingAddress = 6;
}  // namespace configure

// "bar" 7, "kPa" 12, anything else (an empty text too) 6; and back, "psi" for every other code.
std::uint8_t PressureUnitCode(std::string_view unit);
const char* PressureUnitName(std::uint8_t code);

// Whether a typed value lies outside lowest..highest (bounds inside); not a number is outside
// every range. The values are compared in single precision, as the pages hold them.
bool OutsideRange(float value, float lowest, float highest);

std::uint8_t WithBit(std::uint8_t byte, std::uint8_t mask, bool set);
bool HasBit(std::uint8_t byte, std::uint8_t mask);

// A fixed-width text field of the bound values (tag, descriptor, message): `width` bytes from
// `bytes` as they stand; as the page shows it, cut at the first zero (a field the device has
// not sent yet holds zeros and shows as empty) and without trailing blanks; and a typed text as
// the device stores it, upper case and padded with blanks to `width` (longer text cut).
std::string RawField(const std::uint8_t* bytes, std::size_t width);
std::string FieldText(const std::uint8_t* bytes, std::size_t width);
std::string PaddedUpper(std::string_view text, std::size_t width);
// The field as the page shows it and a store would write it back (FieldText, PaddedUpper): what
// a typed text is compared with, so that a field the device has not sent is no change.
std::string ShownField(const std::uint8_t* bytes, std::size_t width);

// A warning with an OK button over the program's `title`.
void TellWarning(std::string_view text, const char* title);

// The framework's refusal (a text symbol) of the first of the tag, descriptor and message that
// holds a character packed ASCII cannot carry (` { | } ~, a control character, anything beyond
// ASCII), or null when all three can go out in 18 and 17 as typed. Checked before a store, so the
// device never gets other characters than the page shows.
const char* PackedTextRefusal(std::string_view tag, std::string_view descriptor,
                              std::string_view message);

// The device stores a written curve in its memory before it takes the next request.
inline constexpr std::chrono::milliseconds kCustomCurveSettle{2000};

// A saved curve of the Custom Characterization dialog: `stored` (the bound curve) takes it and,
// when `write` is given, the program writes it (true when the device took it), then the device is
// given `settle`. A write not taken puts `stored` back, so the bound curve stays what the device
// holds and the page's new curve stays a change. False only for a write not taken.
bool SaveCustomCurve(const CustomCurve& curve, CustomCurve& stored,
                     const std::function<bool()>& write,
                     std::chrono::milliseconds settle = kCustomCurveSettle);

}  // namespace kv::appkit
