/*
 * Carries controller commands to the HART I/O server and gives typed access to the program's
 * variables, which the bound store finds by name. A failed server call leaves Send as an
 * exception, while a device that did not take the command gives a false return, so callers handle
 * the two apart. Conversion and the offline state come from the program's hooks, either of which
 * may be empty.
 */
#include "controller/ControllerDevice.h"

#include <cmath>
#include <array>
#include <charconv>
#include <cstdio>

#include "helpers/HartDate.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/Clock.h"
#include "kv/platform/HResult.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

ServerControllerDevice::ServerControllerDevice(IKVHartIO& server, BoundParameterStore& store,
                                               ControllerDisplayValues display, Hooks hooks)
    : m_server(server), m_store(store), m_display(display), m_hooks(std::move(hooks)) {}

bool ServerControllerDevice::Send(int command, CommandCheck* check) {
    CmdCtrlBlock block(1, 1);
    const HRESULT hr = m_server.HartCmd(command, &block);
    if (FAILED(hr)) {
        // The command's number beside the server's text, so the box says what failed.
        throw KvComError(
            hr, "HartCmd(" + std::to_string(command) + "): " + kv::platform::HResultText(hr));
    }
    // A block the server never reached keeps no number; the box names the command sent.
    if (block.m_Cmd == 0) {
        block.m_Cmd = command;
    }
    // Used when the caller passes no check. It ends with this call, so a caller that wants to
    // report the refused command has to pass its own.
    CommandCheck own = NotTakenCheck();
    return (check != nullptr ? *check : own).Look(block);
}

CommandCheck ServerControllerDevice::NotTakenCheck() const {
    return CommandCheck(m_hooks.notTakenText, m_hooks.notTakenTitle);
}

void ServerControllerDevice::Convert(int command) {
    if (m_hooks.convert) {
        m_hooks.convert(command);
    }
}

// Without an offline hook the device counts as online.
bool ServerControllerDevice::Offline() const {
    return m_hooks.offline && m_hooks.offline();
}

void ServerControllerDevice::Pause(std::chrono::milliseconds duration) {
    kv::platform::Sleep(duration);
}

namespace {

// Writes nothing when the name is unknown or its variable is narrower than T, so a wrong name or
// type cannot overrun the store. In a wider variable the first sizeof(T) bytes change and the rest
// stay. memcpy asks no alignment of the address.
template <class T>
void WriteBound(BoundParameterStore& store, std::string_view name, T value) {
    void* address = store.Address(name);
    if (address != nullptr && store.Width(name) >= sizeof(T)) {
        std::memcpy(address, &value, sizeof(T));
    }
}

}  // namespace

float BoundFloat(BoundParameterStore& store, std::string_view name) {
    return store.Value<float>(name);
}

int BoundInt16(BoundParameterStore& store, std::string_view name) {
    return store.Value<std::int16_t>(name);
}

std::uint8_t BoundByte(BoundParameterStore& store, std::string_view name) {
    return store.Value<std::uint8_t>(name);
}

void SetBoundFloat(BoundParameterStore& store, std::string_view name, float value) {
    WriteBound(store, name, value);
}

// Keeps the low 16 bits instead of limiting the value: 65535 is stored as -1 and 70000 as 4464.
void SetBoundInt16(BoundParameterStore& store, std::string_view name, int value) {
    WriteBound(store, name, static_cast<std::int16_t>(value & 0xFFFF));
}

void SetBoundByte(BoundParameterStore& store, std::string_view name, std::uint8_t value) {
    WriteBound(store, name, value);
}

std::string_view ControllerText(const char* symbol) {
    return kv::rc::ProgramText(symbol);
}

}  // namespace kv::appkit

namespace kv::appkit {

ControllerIdentity ReadControllerIdentity(BoundParameterStore& store) {
    ControllerIdentity identity;
    const void* date = store.Address("Date");
    // Three bytes are read below, so a missing or shorter variable leaves the date text empty.
    if (date != nullptr && store.Width("Date") >= 3) {
        const auto* bytes = static_cast<const std::uint8_t*>(date);
        identity.date = kv::devframework::FormatHartDate(bytes[0], bytes[1], bytes[2]);
    }
    identity.tag = store.Text("Tag");
    identity.descriptor = store.Text("Descriptor");
    identity.message = store.Text("Message");
    identity.assembly = std::to_string(store.Value<std::uint32_t>("AssyNumber"));
    return identity;
}

// `format` must take exactly one double. Text beyond 63 characters is cut off, since snprintf
// keeps room for the terminator.
std::string FormatNumber(const char* format, double value) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

double LeadingNumber(const std::string& text) {
    // from_chars, not strtod: the decimal point stays '.' whatever locale the window system set.
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return 0.0;
    }
    // from_chars does not accept a leading plus sign, so it is skipped here: " +12.5 mA" gives
    // 12.5, and the text after the number is ignored.
    if (text[start] == '+') {
        ++start;
    }
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which must not reach a setpoint; they give 0, as does
    // a number out of range.
    return error != std::errc{} || !std::isfinite(value) ? 0.0 : value;
}

void ShowServerFailure(const std::exception& error) {
    kv::platform::GetNotifier().MessageBox(error.what(), "", MB_OK | MB_ICONERROR);
}

}  // namespace kv::appkit
