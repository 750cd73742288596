#include "setup/Jvp2xrSetupDevice.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "hart/WaitWithMessages.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace {

constexpr std::size_t kByte = 1;
constexpr std::size_t kShort = 2;
constexpr std::size_t kFloat = 4;

int SendWith(int command, bool errorBox) {
    CmdCtrlBlock block(1, errorBox ? 1 : 0);
    Jvp2xrMonitorModel::Send(command, block);
    if (block.m_Status != 1) {
        return block.m_Status;
    }
    return block.IsResponseOk() ? kv::appkit::kSendAnswered : 0;
}

// The framework's fields that the server fills in place of the store's.
std::uint16_t* FrameworkShort(std::string_view name) {
    auto& values = Jvp2xr().boundValues;
    if (name == "Damping") {
        return &values.Damping;
    }
    if (name == "DeadZone") {
        return reinterpret_cast<std::uint16_t*>(&values.DeadZone);
    }
    return nullptr;
}

}  // namespace

int Jvp2xrSetupDevice::Send(int command, int /*subCommand*/) {
    return SendWith(command, true);
}

int Jvp2xrSetupDevice::SendQuiet(int command, int /*subCommand*/) {
    return SendWith(command, false);
}

int Jvp2xrSetupDevice::SendCanned(const char* /*name*/) {
    return 0;  // the table-driven program has no canned commands
}

double Jvp2xrSetupDevice::Get(const char* name) {
    if (std::string_view(name) == "Damping") {
        return Jvp2xr().boundValues.Damping;
    }
    if (std::string_view(name) == "DeadZone") {
        return Jvp2xr().boundValues.DeadZone;
    }
    auto& store = Jvp2xr().parameters;
    switch (store.Width(name)) {
        case kByte:
            return store.Value<std::uint8_t>(name);
        case kShort:
            return store.Value<std::int16_t>(name);
        case kFloat:
            return store.Value<float>(name);
        default:
            return 0.0;
    }
}

void Jvp2xrSetupDevice::Set(const char* name, double value) {
    if (std::uint16_t* field = FrameworkShort(name); field != nullptr) {
        // Damping keeps its 16 bits whatever their sign (a stroke time of mode 2 is negative).
        *field = static_cast<std::uint16_t>(static_cast<std::int32_t>(std::lround(value)));
        return;
    }
    auto& store = Jvp2xr().parameters;
    void* address = store.Address(name);
    if (address == nullptr) {
        return;
    }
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
        default:
            break;
    }
}

void Jvp2xrSetupDevice::Forget(const char* name) {
    Set(name, 0.0);
}

std::string Jvp2xrSetupDevice::GetText(const char* name) {
    return Jvp2xr().parameters.Text(name);
}

void Jvp2xrSetupDevice::SetText(const char* name, const std::string& text) {
    auto& store = Jvp2xr().parameters;
    auto* address = static_cast<char*>(store.Address(name));
    const std::size_t width = store.Width(name);
    if (address == nullptr || width == 0) {
        return;
    }
    // The field keeps its terminator after the characters it holds.
    const std::size_t length = std::min(text.size(), width - 1);
    std::memset(address, 0, width);
    std::memcpy(address, text.data(), length);
}

std::optional<double> Jvp2xrSetupDevice::GetAt(const char* name, int index) {
    auto& store = Jvp2xr().parameters;
    const auto* address = static_cast<const std::uint8_t*>(store.Address(name));
    if (address == nullptr || index < 0 || static_cast<std::size_t>(index) >= store.Width(name)) {
        return std::nullopt;
    }
    return address[index];
}

void Jvp2xrSetupDevice::PostProcess(int command) {
    PostProcessCommandData(static_cast<unsigned>(command));
}

void Jvp2xrSetupDevice::Pause(std::chrono::milliseconds pause) {
    kv::appkit::WaitWithMessages(static_cast<int>(pause.count()));
}

}  // namespace kv::jvp2xr
