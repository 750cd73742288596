/*
 * Moves numbers, texts and single bytes between the Configure page and the named device variables,
 * and sends the command lists behind a panel's read or write. Stores and reads share one lookup by
 * name, so an absent variable turns a store into nothing and a read into 0 or an empty text. The
 * setters only change variables and mark them initialized; a command list sent afterwards does the
 * talking to the adapter.
 */
#include "configure/ConfigureValues.h"

#include <cmath>
#include <vector>

#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "status/PageValues.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

CKvHartVariable* Find(const std::string& name) {
    return kv::devframework::FindDeviceVariable(name.c_str(), false);
}

}  // namespace

void SetConfigNumber(const std::string& name, double value) {
    if (CKvHartVariable* variable = Find(name); variable != nullptr) {
        // Whole numbers in full (a 32-bit count has ten digits), others to float precision.
        const bool whole = std::floor(value) == value && std::fabs(value) < 1e15;
        // The value travels as text: 4294967295 keeps all ten digits with "%.0f", where "%.9g"
        // would give 4.2949673e+09. A value such as 0.1 takes the second form.
        variable->UpdateAt(0, kv::hartcmds::StringPrintf(whole ? "%.0f" : "%.9g", value).c_str());
        variable->SetInitialized(true);
    }
}

void SetConfigText(const std::string& name, const std::string& text, int width) {
    if (CKvHartVariable* variable = Find(name); variable != nullptr) {
        // With width 8, a ten-character text loses its last two characters and "AB" gains six
        // blanks.
        std::string padded = text.substr(0, static_cast<std::size_t>(width));
        padded.resize(static_cast<std::size_t>(width), ' ');
        variable->SetValue(padded.c_str());
        variable->SetInitialized(true);
    }
}

void SetConfigByteAt(const std::string& name, int index, std::uint8_t value) {
    if (CKvHartVariable* variable = Find(name); variable != nullptr) {
        variable->SetValueAt(value, index);
        variable->SetInitialized(true);
    }
}

double ConfigNumber(const std::string& name) {
    const CKvHartVariable* variable = Find(name);
    if (variable == nullptr) {
        return 0.0;
    }
    // The other types go through the unsigned 32-bit conversion, and a double holds each such
    // value exactly.
    if (variable->GetHartType() == H_FLOAT) {
        return static_cast<double>(static_cast<float>(*variable));
    }
    return static_cast<double>(static_cast<std::uint32_t>(*variable));
}

std::uint32_t ConfigInteger(const std::string& name) {
    const double value = ConfigNumber(name);
    // Negative values stop at 0 because C++ leaves the cast of a double of -1 or below to unsigned
    // undefined; 2.9 becomes 2.
    return value <= 0.0 ? 0U : static_cast<std::uint32_t>(value);
}

std::string ConfigText(const std::string& name) {
    const CKvHartVariable* variable = Find(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

void ReadSilently(std::initializer_list<ConfigCommand> commands) {
    // One lock spans the whole list, so no other holder of it can send between two of these
    // commands.
    kv::appkit::HartLockGuard lock(kv::appkit::g_hartLock);
    CmdCtrlBlock block(false, 1, 0);
    CHartDevice* device = CHartDevice::GetInstance(true);
    for (const ConfigCommand& c : commands) {
        device->SendHartCmd(c.command, &block, c.sub);
    }
}

bool WriteShowingFailure(std::initializer_list<ConfigCommand> commands) {
    bool written = false;
    SendShowingFailure([&](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        for (const ConfigCommand& c : commands) {
            device->SendHartCmd(c.command, &block, c.sub);
        }
        // Reached only when no command left the lambda by an exception, so the flag is still false
        // after a failure.
        written = true;
    });
    return written;
}

int ListSelection(std::uint32_t value, int items) {
    // The comparison is unsigned, so 0xFFFFFFFF cannot pass as a negative index. With 5 items, 4
    // selects the last entry and 5 gives -1.
    return value < static_cast<std::uint32_t>(items) ? static_cast<int>(value) : -1;
}

std::uint32_t ListValue(int selection, const std::string& variable) {
    return selection >= 0 ? static_cast<std::uint32_t>(selection) : ConfigInteger(variable);
}

std::string TrimRight(const std::string& text) {
    const auto last = text.find_last_not_of(' ');
    // An empty or all-blank text has no last character to keep. For "AB" followed by blanks the
    // last one is at index 1, so two characters stay.
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

}  // namespace kv::pallas
