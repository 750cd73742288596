#include "diagnostics/Jvp2xrDiagDevice.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "helpers/Jvp2xrBound.h"
#include "monitor/Jvp2xrMonitorModel.h"

namespace kv::jvp2xr {

namespace {

struct Alias {
    std::string_view shared;
    std::string_view own;
};

// The shared diagnostics' names of the values this program binds under its own names.
constexpr std::array<Alias, 6> kAliases{{
    {"Pressure Units", "PresUnits"},
    {"Speed Level", "Speed"},
    {"Curve Select", "Curve"},
    {"Supply Pressure", "TV"},
    {"EXT Start Position", "StartPos"},
    {"EXT Stop Position", "EndPos"},
}};

// The program's variables among those that hold one real.
constexpr std::array<std::string_view, 3> kRealVariables{"TV", "StartPos", "EndPos"};

std::string_view OwnName(const char* name) {
    const auto alias = std::find_if(kAliases.begin(), kAliases.end(),
                                    [name](const Alias& a) { return a.shared == name; });
    return alias == kAliases.end() ? std::string_view(name) : alias->own;
}

bool IsReal(std::string_view own) {
    return std::find(kRealVariables.begin(), kRealVariables.end(), own) != kRealVariables.end();
}

}  // namespace

std::vector<std::uint8_t> Jvp2xrDiagDevice::Bytes(const char* name) {
    const std::string_view own = OwnName(name);
    auto* address = static_cast<const std::uint8_t*>(Jvp2xr().parameters.Address(own));
    if (address == nullptr) {
        return {};
    }
    return {address, address + Jvp2xr().parameters.Width(own)};
}

double Jvp2xrDiagDevice::Number(const char* name) {
    const std::string_view own = OwnName(name);
    if (IsReal(own)) {
        return Bound<float>(own);
    }
    return Bound<std::uint8_t>(own);
}

std::string Jvp2xrDiagDevice::Text(const char* name) {
    return Jvp2xr().parameters.Text(OwnName(name));
}

void Jvp2xrDiagDevice::SetNumber(const char* name, double value) {
    const std::string_view own = OwnName(name);
    if (IsReal(own)) {
        SetBound(own, static_cast<float>(value));
    } else {
        SetBound(own, static_cast<std::uint8_t>(value));
    }
}

int Jvp2xrDiagDevice::Send(int command) {
    return Jvp2xrMonitorModel::SendWaited(command);
}

}  // namespace kv::jvp2xr
