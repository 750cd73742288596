/*
 * Carries the set-up tasks' reads, writes and commands to a table-driven device through the links
 * given to it. Values are found by name in the bound store, and the width of the field decides how
 * its bytes are read or written; two names go to the server's framework fields instead while those
 * are linked. Writing a value changes memory only, and a command has to be sent separately. A
 * missing link makes a call do nothing or give an empty result.
 */
#include "setup/BoundStoreSetupDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "hart/WaitWithMessages.h"
#include "helpers/BoundDeviceValues.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

namespace {

constexpr std::size_t kByte = 1;
constexpr std::size_t kShort = 2;
constexpr std::size_t kFloat = 4;

}  // namespace

// Status and response word are kept from the block before it is judged, so they describe the
// latest command, quiet or not. Without a send link the block is judged as it was constructed.
int BoundStoreSetupDevice::SendWith(int command, bool errorBox) {
    CmdCtrlBlock block(1, errorBox ? 1 : 0);
    if (m_links.send) {
        m_links.send(command, block);
    }
    m_lastStatus = block.m_Status;
    m_lastResponseWord = block.m_RspWord;
    return SendOutcomeOf(block);
}

// The framework's fields that the server fills in place of the store's.
std::uint16_t* BoundStoreSetupDevice::FrameworkShort(const char* name) {
    // Null sends the caller on to the store, so without the framework's values these two names are
    // looked up there like the others.
    if (m_links.values == nullptr) {
        return nullptr;
    }
    auto& values = *m_links.values;
    if (std::string_view(name) == "Damping") {
        return &values.Damping;
    }
    if (std::string_view(name) == "DeadZone") {
        return reinterpret_cast<std::uint16_t*>(&values.DeadZone);
    }
    return nullptr;
}

int BoundStoreSetupDevice::Send(int command, int /*subCommand*/) {
    return SendWith(command, true);
}

int BoundStoreSetupDevice::SendQuiet(int command, int /*subCommand*/) {
    return SendWith(command, false);
}

int BoundStoreSetupDevice::SendCanned(const char* /*name*/) {
    return 0;  // the table-driven programs have no canned commands
}

// Must divert the same names as FrameworkShort, or a value just set would be read back from
// another place. Damping comes back unsigned: -5 written by Set reads as 65531.
double BoundStoreSetupDevice::Get(const char* name) {
    if (m_links.values != nullptr) {
        if (std::string_view(name) == "Damping") {
            return m_links.values->Damping;
        }
        if (std::string_view(name) == "DeadZone") {
            return m_links.values->DeadZone;
        }
    }
    if (m_links.store == nullptr) {
        return 0.0;
    }
    auto& store = *m_links.store;
    switch (store.Width(name)) {
        case kByte:
            return store.Value<std::uint8_t>(name);
        case kShort:
            // Two-byte fields are read as signed, so the stored bits 0xFFFF give -1, while a
            // one-byte 0xFF gives 255.
            return store.Value<std::int16_t>(name);
        case kFloat:
            return store.Value<float>(name);
        default:
            return 0.0;
    }
}

void BoundStoreSetupDevice::Set(const char* name, double value) {
    if (std::uint16_t* field = FrameworkShort(name); field != nullptr) {
        // Damping keeps its 16 bits whatever their sign (a stroke time of mode 2 is negative).
        *field = static_cast<std::uint16_t>(static_cast<std::int32_t>(std::lround(value)));
        return;
    }
    if (m_links.store == nullptr) {
        return;
    }
    auto& store = *m_links.store;
    void* address = store.Address(name);
    if (address == nullptr) {
        return;
    }
    // Whole-number fields take the value rounded, halves away from zero (2.5 becomes 3), then cut
    // to their width: 300 in a one-byte field leaves 44. The float case uses the unrounded value.
    const auto whole = static_cast<std::int32_t>(std::lround(value));
    switch (store.Width(name)) {
        case kByte: {
            const auto byte = static_cast<std::uint8_t>(whole);
            std::memcpy(address, &byte, sizeof byte);
            break;
        }
        case kShort: {
            const auto word = static_cast<std::int16_t>(whole);
            std::memcpy(address, &word, sizeof word);
            break;
        }
        case kFloat: {
            const auto number = static_cast<float>(value);
            std::memcpy(address, &number, sizeof number);
            break;
        }
        // A field of another width, such as a longer text, stays unchanged.
        default:
            break;
    }
}

void BoundStoreSetupDevice::Forget(const char* name) {
    Set(name, 0.0);
}

std::string BoundStoreSetupDevice::GetText(const char* name) {
    return m_links.store != nullptr ? m_links.store->Text(name) : std::string();
}

void BoundStoreSetupDevice::SetText(const char* name, const std::string& text) {
    if (m_links.store == nullptr) {
        return;
    }
    auto& store = *m_links.store;
    auto* address = static_cast<char*>(store.Address(name));
    const std::size_t width = store.Width(name);
    if (address == nullptr || width == 0) {
        return;
    }
    // The field keeps its terminator after the characters it holds.
    const std::size_t length = std::min(text.size(), width - 1);
    // Clearing the whole field removes the rest of a longer earlier text and supplies the
    // terminator: a width of 8 takes at most 7 characters.
    std::memset(address, 0, width);
    std::memcpy(address, text.data(), length);
}

std::optional<double> BoundStoreSetupDevice::GetAt(const char* name, int index) {
    if (m_links.store == nullptr) {
        return std::nullopt;
    }
    auto& store = *m_links.store;
    const auto* address = static_cast<const std::uint8_t*>(store.Address(name));
    // The negative test must precede the cast, which would turn -1 into a huge index. An empty
    // result tells a missing byte from one that holds 0.
    if (address == nullptr || index < 0 || static_cast<std::size_t>(index) >= store.Width(name)) {
        return std::nullopt;
    }
    return address[index];
}

void BoundStoreSetupDevice::PostProcess(int command) {
    if (m_links.postProcess) {
        m_links.postProcess(command);
    }
}

void BoundStoreSetupDevice::Pause(std::chrono::milliseconds pause) {
    WaitWithMessages(static_cast<int>(pause.count()));
}

}  // namespace kv::appkit
