#include "diagnostics/BoundDiagDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {

namespace {

constexpr int kSignatureRead = 192;

struct Alias {
    std::string_view shared;
    std::string_view own;
};

// The shared diagnostics' names of the values the programs bind under their own names.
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

// The programs' variables that hold more than one byte of number; any other is one byte.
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

std::uint8_t* BoundDiagDevice::Address(std::string_view name) {
    try {
        return m_boundBytes(name);
    } catch (const std::logic_error&) {
        return nullptr;  // a value the program does not have (JVP2's supply pressure)
    }
}

template <class T>
T BoundDiagDevice::Read(std::string_view name) {
    T value{};
    if (const std::uint8_t* address = Address(name)) {
        std::memcpy(&value, address, sizeof(T));
    }
    return value;
}

template <class T>
void BoundDiagDevice::Write(std::string_view name, T value) {
    if (std::uint8_t* address = Address(name)) {
        std::memcpy(address, &value, sizeof(T));
    }
}

std::vector<std::uint8_t> BoundDiagDevice::Bytes(const char* name) {
    const std::string_view own = OwnName(name);
    auto* address = static_cast<const std::uint8_t*>(m_store.Address(own));
    if (address == nullptr) {
        return {};
    }
    return {address, address + m_store.Width(own)};
}

double BoundDiagDevice::Number(const char* name) {
    const std::string_view own = OwnName(name);
    switch (KindOf(own)) {
        case Kind::Real:
            return Read<float>(own);
        case Kind::Count32:
            return Read<std::uint32_t>(own);
        case Kind::Word:
            return Read<std::uint16_t>(own);
        case Kind::SignedWord:
            return Read<std::int16_t>(own);
        case Kind::Byte:
            break;
    }
    return Read<std::uint8_t>(own);
}

std::string BoundDiagDevice::Text(const char* name) {
    return m_store.Text(OwnName(name));
}

void BoundDiagDevice::SetNumber(const char* name, double value) {
    const std::string_view own = OwnName(name);
    switch (KindOf(own)) {
        case Kind::Real:
            Write(own, static_cast<float>(value));
            return;
        case Kind::Count32:
            Write(own, Whole<std::uint32_t>(value));
            return;
        case Kind::Word:
            Write(own, Whole<std::uint16_t>(value));
            return;
        case Kind::SignedWord:
            Write(own, Whole<std::int16_t>(value));
            return;
        case Kind::Byte:
            break;
    }
    Write(own, Whole<std::uint8_t>(value));
}

int BoundDiagDevice::Send(int command) {
    CmdCtrlBlock block(1, 1);
    SendTableCommand(command, block);
    const std::uint8_t* bytes = Address("SignatureIn");
    if (command == kSignatureRead && block.m_Status == 1 && bytes != nullptr) {
        SignatureBytes& signature = Diagnostics().context.signatureIn;
        std::copy_n(bytes, signature.size(), signature.begin());
    }
    return block.m_Status;
}

int BoundDiagDevice::SendQuiet(int command) {
    CmdCtrlBlock block(1, 0);
    SendTableCommand(command, block);
    return block.m_Status;
}

}  // namespace kv::appkit
