/*
 * Looks device variables up by name and turns them into bytes, numbers and text for the pages,
 * checks typed numbers, and runs command sequences under the HART lock. Readers and the request
 * setter share one lookup and test its result for null before they use it. The boxes share the
 * registered product title, and a failed sequence gives the lock back before its box opens.
 */
#include "status/PageValues.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "kv/hartcmds/support/StringPrintf.h"

#include "hart/HartLock.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "settings/ApplicationRegistry.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

CKvHartVariable* PageVariable(const char* name) {
    return kv::devframework::FindDeviceVariable(name, false);
}

constexpr char kIntegerMessage[] = "Please enter an integer.";
constexpr char kNumberMessage[] = "Please enter a number.";

// With nothing but blanks both searches give npos, so the empty case is decided before any length
// is computed. For " 12\t" first is 1 and last is 2, which gives two characters, "12".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

void ShowPageMessage(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(
        text, kv::devframework::RegisteredApplication().productTitle, MB_OK);
}

void ShowPageWarning(const std::string& text) {
    kv::platform::GetNotifier().MessageBox(
        text, kv::devframework::RegisteredApplication().productTitle, MB_OK | MB_ICONWARNING);
}

std::optional<long long> ExchangeInteger(const std::string& text, long long min, long long max) {
    const std::string trimmed = Trimmed(text);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    const long long value = std::strtoll(trimmed.c_str(), &end, 10);
    // An empty string needs its own test: strtoll returns 0 for it and leaves end on the
    // terminator, just as for a complete number. "12a" stops at the "a" and is refused.
    if (trimmed.empty() || *end != '\0' || errno == ERANGE) {
        ShowPageMessage(kIntegerMessage);
        return std::nullopt;
    }
    if (value < min || value > max) {
        ShowPageMessage(
            kv::hartcmds::StringPrintf("Please enter an integer between %lld and %lld.", min, max));
        return std::nullopt;
    }
    return value;
}

std::optional<float> ExchangeFloat(const std::string& text, float min, float max) {
    const std::string trimmed = Trimmed(text);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // strtod reads "inf" and "nan" as numbers and returns infinity on overflow, so a finite result
    // is required besides a fully read text.
    if (trimmed.empty() || *end != '\0' || !std::isfinite(value)) {
        ShowPageMessage(kNumberMessage);
        return std::nullopt;
    }
    // Narrowing comes before the range test so that both sides have float precision. With a limit
    // of 0.7f, about 0.69999999, a typed "0.7" would exceed it as a double but equals it as a
    // float.
    const auto number = static_cast<float>(value);
    if (number < min || number > max) {
        ShowPageMessage(kv::hartcmds::StringPrintf("Please enter a number between %g and %g.",
                                                   static_cast<double>(min),
                                                   static_cast<double>(max)));
        return std::nullopt;
    }
    return number;
}

std::uint8_t PageByte(const char* name) {
    return PageByteAt(name, 0);
}

std::uint8_t PageByteAt(const char* name, int index) {
    const CKvHartVariable* variable = PageVariable(name);
    if (variable == nullptr || index < 0 || index >= variable->ActualCount()) {
        return 0;
    }
    // The element's first byte, whatever the variable's element size.
    std::uint8_t value = 0;
    variable->ValueAt(value, index);
    return value;
}

std::int64_t PageInteger(const char* name) {
    const CKvHartVariable* variable = PageVariable(name);
    // Going through an unsigned 32-bit value keeps large values positive: 0xFFFFFFFF becomes
    // 4294967295, not -1.
    return variable != nullptr ? static_cast<std::int64_t>(static_cast<std::uint32_t>(*variable))
                               : 0;
}

std::string PageText(const char* name) {
    const CKvHartVariable* variable = PageVariable(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

void SetPageRequest(const char* name, std::uint8_t value) {
    if (CKvHartVariable* variable = PageVariable(name); variable != nullptr) {
        variable->SetValue(value);
        variable->SetInitialized(true);
    }
}

void ShowCommandFailure(const CmdCtrlBlock& block) {
    kv::platform::GetNotifier().MessageBox(
        CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd),
        kv::devframework::RegisteredApplication().productTitle, MB_OK | MB_ICONERROR);
}

bool SendShowingFailure(const std::function<void(CmdCtrlBlock& block)>& sends) {
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(true, 1, 0);
    try {
        sends(block);
    } catch (CKvHartException& error) {
        // The box is modal, so holding the lock here would block other users of the HART line
        // until it is closed. The block still carries the failed command's status. Commands that
        // went through before it stay done.
        lock.Unlock();
        ShowCommandFailure(block);
        error.SetReported(true);
        return false;
    }
    return true;
}

}  // namespace kv::pallas
