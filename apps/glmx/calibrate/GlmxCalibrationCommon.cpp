/*
 * Holds the small helpers the calibration pages build on: number and text conversions that ignore
 * the user's locale, one way to send a command, and the message boxes. They keep no state of their
 * own; InterfaceService reads the bound values at each call, so its answer follows the latest
 * ConfigFlag1.
 */
#include "calibrate/GlmxCalibrationCommon.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/GlmxMonitorModel.h"
#include "sheet/GlmxWriteSequence.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

namespace {

constexpr std::uint8_t kInterfaceServiceBit = 0x01;
constexpr float kFieldLimit = 999999.0f;
constexpr int kGravityDecimals = 3;

}  // namespace

bool InterfaceService() {
    // Other flag bits are masked out: 0x05 gives true, 0x04 gives false.
    return (Bound<std::uint8_t>("ConfigFlag1") & kInterfaceServiceBit) != 0;
}

std::string FixedText(double value, int decimals) {
    // Room for the largest double in fixed notation with its decimals.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A result that does not fit the buffer gives an empty text, not a cut one.
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

// 0.8734 becomes "0.873". StoreVariables compares such a text with the entry to tell a typed
// gravity from an untouched one, so both must be formatted here.
std::string GravityText(float value) {
    return FixedText(static_cast<double>(value), kGravityDecimals);
}

double TextNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const char* first = text.data();
    // from_chars takes no leading plus sign; the standard conversion does.
    if (!text.empty() && text.front() == '+') {
        ++first;
    }
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    // Text after the number is ignored, so "1.25 x" gives 1.25. A number beyond the range of a
    // double gives 0, like a text without one.
    return result.ec == std::errc() ? value : 0.0;
}

float TextFloat(std::string_view text) {
    // Limits are compared in single precision: "0.001" becomes exactly 0.001f and passes a minimum
    // of 0.001f, while as a double it would fall just below.
    return static_cast<float>(TextNumber(text));
}

float FieldValue(float value) {
    // The sign is not kept: -1000000 also gives 999999.
    return std::isfinite(value) && value >= -kFieldLimit && value <= kFieldLimit ? value
                                                                                 : kFieldLimit;
}

std::string FieldText(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool SendCalCommand(GlmxCommandCheck& check, int command, bool showErrors) {
    CmdCtrlBlock block(1, showErrors ? 1 : 0);
    return check.Send(command, block);
}

void CalBox(const char* symbol) {
    (void)kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol)),
                                                 kProgramTitle, MB_OK);
}

bool CalConfirm(const char* symbol) {
    // Cancel, or closing the box, counts as no.
    return kv::platform::GetNotifier().MessageBox(std::string(kv::rc::ProgramText(symbol)),
                                                  kProgramTitle, MB_OKCANCEL) == IDOK;
}

}  // namespace kv::glmx
