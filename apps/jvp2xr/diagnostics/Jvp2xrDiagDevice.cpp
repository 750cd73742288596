#include "diagnostics/Jvp2xrDiagDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "diagnostics/DiagnosticsState.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/Jvp2xrMonitorModel.h"

namespace kv::jvp2xr {

namespace {

constexpr int kSignatureRead = 192;

struct Alias {
    std::string_view shared;
    std::string_view own;
};

// The shared diagnostics' names of the values this program binds under its own names.
constexpr std::array<Alias, 13> kAliases{{
    {"Pressure Units", "PresUnits"},
    {"Supply Pressure", "TV"},
    {"EXT Start Position", "StartPos"},
    {"EXT Stop Position", "EndPos"},
    {"Speed Level", "Speed"},
    {"Curve Select", "Curve"},
    {"Total Travel", "Travel"},
    {"Number of Cycles", "Cycles"},
    {"Time Open", "TimeOpen"},
    {"Time Closed", "TimeClosed"},
    {"Time Near", "TimeNear"},
    {"Scaled Lower Spring Range", "LowerSpringRangeScaled"},
    {"Scaled Upper Spring Range", "UpperSpringRangeScaled"},
}};

enum class Kind { Byte, Real, Count32, Word, SignedWord };

struct Typed {
    std::string_view own;
    Kind kind;
};

// The program's variables that hold more than one byte of number; any other is one byte.
constexpr std::array<Typed, 18> kTyped{{
    {"TV", Kind::Real},
    {"StartPos", Kind::Real},
    {"EndPos", Kind::Real},
    {"Friction", Kind::Real},
    {"LowerSpringRange", Kind::Real},
    {"UpperSpringRange", Kind::Real},
    {"SupplyPresF", Kind::Real},
    {"OpenStopPercentage", Kind::Real},
    {"Travel", Kind::Count32},
    {"Cycles", Kind::Count32},
    {"TimeOpen", Kind::Count32},
    {"TimeClosed", Kind::Count32},
    {"TimeNear", Kind::Count32},
    {"ResponseOpen", Kind::Word},
    {"ResponseClosed", Kind::Word},
    {"Param", Kind::Word},
    {"LowerSpringRangeScaled", Kind::SignedWord},
    {"UpperSpringRangeScaled", Kind::SignedWord},
}};

Kind KindOf(std::string_view own) {
    const auto typed =
        std::find_if(kTyped.begin(), kTyped.end(), [own](const Typed& t) { return t.own == own; });
    return typed == kTyped.end() ? Kind::Byte : typed->kind;
}

// `value` as an integer of type T: its integer part, limited to what T holds (a value outside
// would wrap into another one).
template <class T>
T Whole(double value) {
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (std::isnan(value)) {
        return T{};
    }
    return static_cast<T>(std::clamp(std::trunc(value), low, high));
}

std::string_view OwnName(const char* name) {
    const auto alias = std::find_if(kAliases.begin(), kAliases.end(),
                                    [name](const Alias& a) { return a.shared == name; });
    return alias == kAliases.end() ? std::string_view(name) : alias->own;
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
    switch (KindOf(own)) {
        case Kind::Real:
            return Bound<float>(own);
        case Kind::Count32:
            return Bound<std::uint32_t>(own);
        case Kind::Word:
            return Bound<std::uint16_t>(own);
        case Kind::SignedWord:
            return Bound<std::int16_t>(own);
        case Kind::Byte:
            break;
    }
    return Bound<std::uint8_t>(own);
}

std::string Jvp2xrDiagDevice::Text(const char* name) {
    return Jvp2xr().parameters.Text(OwnName(name));
}

void Jvp2xrDiagDevice::SetNumber(const char* name, double value) {
    const std::string_view own = OwnName(name);
    switch (KindOf(own)) {
        case Kind::Real:
            SetBound(own, static_cast<float>(value));
            return;
        case Kind::Count32:
            SetBound(own, Whole<std::uint32_t>(value));
            return;
        case Kind::Word:
            SetBound(own, Whole<std::uint16_t>(value));
            return;
        case Kind::SignedWord:
            SetBound(own, Whole<std::int16_t>(value));
            return;
        case Kind::Byte:
            break;
    }
    SetBound(own, Whole<std::uint8_t>(value));
}

int Jvp2xrDiagDevice::Send(int command) {
    const int status = Jvp2xrMonitorModel::SendWaited(command);
    if (command == kSignatureRead && status == 1) {
        kv::appkit::SignatureBytes& signature = kv::appkit::Diagnostics().context.signatureIn;
        std::copy_n(BoundBytes("SignatureIn"), signature.size(), signature.begin());
    }
    return status;
}

int Jvp2xrDiagDevice::SendQuiet(int command) {
    CmdCtrlBlock block(1, 0);
    Jvp2xrMonitorModel::Send(command, block);
    return block.m_Status;
}

}  // namespace kv::jvp2xr
