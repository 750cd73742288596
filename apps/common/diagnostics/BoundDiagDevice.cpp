/*
 * Serves the diagnostics' reads and writes by name from the variables a program has bound in its
 * parameter store. A name is first translated to the program's own, then the variable is looked up
 * and its width checked, and last its kind decides how the bytes are converted to or from a
 * double. Raw bytes and texts skip the width and kind steps. Commands pass through a common
 * exchange that also picks up signature data, except for the quiet ones, which go straight to the
 * server's tables.
 */
#include "diagnostics/BoundDiagDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "server/BoundParameterStore.h"
#include "server/HostOrderBytes.h"

namespace kv::appkit {

namespace {

constexpr int kSignatureRead = 192;

// The translation comes before any other lookup, so the kinds, the absent names and the store are
// all keyed by `own`. "Supply Pressure", for instance, becomes "TV", and only "TV" is found to be
// a real.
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

enum class Kind { Unsigned, Signed, Real };

struct Typed {
    std::string_view own;
    Kind kind;
};

// The programs' variables that hold a real or a signed number; any other is an unsigned one.
constexpr std::array<Typed, 10> kTyped{{
    {"TV", Kind::Real},
    {"StartPos", Kind::Real},
    {"EndPos", Kind::Real},
    {"Friction", Kind::Real},
    {"LowerSpringRange", Kind::Real},
    {"UpperSpringRange", Kind::Real},
    {"SupplyPresF", Kind::Real},
    {"OpenStopPercentage", Kind::Real},
    {"LowerSpringRangeScaled", Kind::Signed},
    {"UpperSpringRangeScaled", Kind::Signed},
}};

// A real variable missing from kTyped passes the width check as an unsigned integer, since four
// bytes suit both. Its bit pattern is then taken for a number: 1.5 would read as 1069547520. A new
// real or signed variable therefore needs its row.
Kind KindOf(std::string_view own) {
    const auto typed =
        std::find_if(kTyped.begin(), kTyped.end(), [own](const Typed& t) { return t.own == own; });
    return typed == kTyped.end() ? Kind::Unsigned : typed->kind;
}

// LoadInteger and StoreInteger treat every width other than 1 and 2 as four bytes, so a width of 3
// or 8 has to be stopped here.
bool Holds(Kind kind, std::size_t width) {
    if (kind == Kind::Real) {
        return width == sizeof(float);
    }
    return width == 1 || width == 2 || width == 4;
}

// `value` as an integer of type T: its integer part, limited to what T holds (a value outside
// would wrap into another one).
template <class T>
T Whole(double value) {
    // Both ends are exact as doubles for integers of up to 32 bits. For a 64-bit type the upper
    // end would be rounded up, and the cast below could overflow.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    // A NaN passes through clamp unchanged, and casting it to an integer is undefined, so it
    // becomes 0 first.
    if (std::isnan(value)) {
        return T{};
    }
    // For an unsigned byte 255.9 gives 255, 300 gives 255 and -1 gives 0; for a signed one -3.7
    // gives -3.
    return static_cast<T>(std::clamp(std::trunc(value), low, high));
}

// The caller chooses signedness through the three types and the width selects one of them. A
// double holds every 32-bit integer exactly, so nothing is lost on the way out.
template <class Byte, class Word, class Long>
double LoadInteger(const std::uint8_t* bytes, std::size_t width) {
    switch (width) {
        case 1:
            return ReadHostOrder<Byte>(bytes);
        case 2:
            return ReadHostOrder<Word>(bytes);
        default:
            return ReadHostOrder<Long>(bytes);
    }
}

// The type chosen by the width also fixes how many bytes are written, so memory beyond the
// variable is left alone.
template <class Byte, class Word, class Long>
void StoreInteger(std::uint8_t* bytes, std::size_t width, double value) {
    switch (width) {
        case 1:
            WriteHostOrder(bytes, Whole<Byte>(value));
            return;
        case 2:
            WriteHostOrder(bytes, Whole<Word>(value));
            return;
        default:
            WriteHostOrder(bytes, Whole<Long>(value));
            return;
    }
}

// A name without an alias comes back as a view of the caller's own text, so the result must not
// outlive `name`.
std::string_view OwnName(const char* name) {
    const auto alias = std::find_if(kAliases.begin(), kAliases.end(),
                                    [name](const Alias& a) { return a.shared == name; });
    return alias == kAliases.end() ? std::string_view(name) : alias->own;
}

}  // namespace

BoundDiagDevice::Variable BoundDiagDevice::NumberVariable(std::string_view own) {
    auto* bytes = static_cast<std::uint8_t*>(m_store.Address(own));
    if (bytes == nullptr) {
        // The absent list is consulted only when the store has no address, so a variable that is
        // bound is used even if it was declared absent.
        if (std::find(m_absent.begin(), m_absent.end(), own) != m_absent.end()) {
            return {};  // a value the program does not have (JVP2's supply pressure)
        }
        throw std::logic_error("no bound variable " + std::string(own));
    }
    const std::size_t width = m_store.Width(own);
    if (!Holds(KindOf(own), width)) {
        throw std::logic_error("bound variable " + std::string(own) + " is " +
                               std::to_string(width) + " bytes wide, not a number of its kind");
    }
    // The pointer leads to the bound variable itself, so what SetNumber writes through it changes
    // the program's value directly.
    return {bytes, width};
}

std::vector<std::uint8_t> BoundDiagDevice::Bytes(const char* name) {
    const std::string_view own = OwnName(name);
    auto* address = static_cast<const std::uint8_t*>(m_store.Address(own));
    // An unbound name gives an empty vector here, whether or not it was declared absent, where
    // Number would throw for an undeclared one.
    if (address == nullptr) {
        return {};
    }
    return {address, address + m_store.Width(own)};
}

double BoundDiagDevice::Number(const char* name) {
    const std::string_view own = OwnName(name);
    const Variable variable = NumberVariable(own);
    if (variable.bytes == nullptr) {
        return 0.0;
    }
    switch (KindOf(own)) {
        case Kind::Real:
            return ReadHostOrder<float>(variable.bytes);
        case Kind::Signed:
            return LoadInteger<std::int8_t, std::int16_t, std::int32_t>(variable.bytes,
                                                                        variable.width);
        case Kind::Unsigned:
            break;
    }
    return LoadInteger<std::uint8_t, std::uint16_t, std::uint32_t>(variable.bytes, variable.width);
}

std::string BoundDiagDevice::Text(const char* name) {
    return m_store.Text(OwnName(name));
}

void BoundDiagDevice::SetNumber(const char* name, double value) {
    const std::string_view own = OwnName(name);
    const Variable variable = NumberVariable(own);
    if (variable.bytes == nullptr) {
        return;
    }
    switch (KindOf(own)) {
        case Kind::Real:
            // Reals are only narrowed to float; the truncation and limits of the integer kinds do
            // not apply.
            WriteHostOrder(variable.bytes, static_cast<float>(value));
            return;
        case Kind::Signed:
            StoreInteger<std::int8_t, std::int16_t, std::int32_t>(variable.bytes, variable.width,
                                                                  value);
            return;
        case Kind::Unsigned:
            break;
    }
    StoreInteger<std::uint8_t, std::uint16_t, std::uint32_t>(variable.bytes, variable.width, value);
}

void BoundDiagDevice::Exchange(int command, CmdCtrlBlock& block) {
    SendTableCommand(command, block);
    const auto* bytes = static_cast<const std::uint8_t*>(m_store.Address("SignatureIn"));
    // The copy must follow the exchange, as the bound variable holds the reply only then. The
    // smaller of the two sizes is copied, so neither buffer is overrun, and any rest of the
    // signature buffer keeps its earlier bytes.
    if (command == kSignatureRead && block.m_Status == 1 && bytes != nullptr) {
        SignatureBytes& signature = Diagnostics().context.signatureIn;
        std::copy_n(bytes, std::min(signature.size(), m_store.Width("SignatureIn")),
                    signature.begin());
    }
}

int BoundDiagDevice::Send(int command) {
    CmdCtrlBlock block(1, 1);
    Exchange(command, block);
    return block.m_Status;
}

// Uses the same exchange as Send but returns the block's own verdict on the response instead of
// the raw status.
bool BoundDiagDevice::SendTaken(int command) {
    CmdCtrlBlock block(1, 1);
    Exchange(command, block);
    return block.IsResponseOk();
}

// Bypasses Exchange, so a signature read sent this way does not refresh the diagnostics' signature
// buffer.
int BoundDiagDevice::SendQuiet(int command) {
    CmdCtrlBlock block(1, 0);
    SendTableCommand(command, block);
    return block.m_Status;
}

}  // namespace kv::appkit
