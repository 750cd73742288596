/*
 * Chooses the fault for a device's next reply and carries out those kinds that alter its fields or
 * bytes. Next uses up the device's scripted faults first and then draws one by the configured
 * rates. ApplyToFrame works on a reply still to be encoded, so the checksum will match the changed
 * field, while ApplyToWire spoils bytes already encoded. Both leave the reply alone for kinds they
 * do not handle.
 */
#include "kv/hartsim/FaultInjector.h"

#include <algorithm>
#include <stdexcept>

#include "kv/hartsim/Frame.h"

namespace kv::hartsim {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
    bool byRate;  // may be given as a rate on the command line
};

constexpr std::array<KindName, 12> kKindNames{{
    {FaultKind::None, "none", false},
    {FaultKind::NoReply, "noreply", true},
    {FaultKind::BadChecksum, "checksum", true},
    {FaultKind::CutShort, "cut", true},
    {FaultKind::Garbage, "garbage", true},
    {FaultKind::Busy, "busy", true},
    {FaultKind::Delayed, "delayed", true},
    {FaultKind::ResponseCode, "rc", false},
    {FaultKind::WrongCommand, "wrongcmd", true},
    {FaultKind::WrongAddress, "wrongaddr", true},
    {FaultKind::Late, "late", true},
    {FaultKind::Deferred, "deferred", false},  // a script's, for one request
}};

// XOR with all bits set changes any checksum, so the result can never be right by chance.
constexpr std::uint8_t kChecksumFlip = 0xFF;

}  // namespace

const char* FaultKindName(FaultKind kind) {
    const auto it = std::ranges::find(kKindNames, kind, &KindName::kind);
    return it != kKindNames.end() ? it->name : "?";
}

// Names whose byRate is false, such as rc, give nullopt just like unknown words.
std::optional<FaultKind> FaultKindFromName(std::string_view name) {
    const auto it = std::ranges::find(kKindNames, name, &KindName::name);
    if (it == kKindNames.end() || !it->byRate) {
        return std::nullopt;
    }
    return it->kind;
}

void FaultInjector::Script(std::size_t device, const std::vector<Fault>& faults) {
    auto& queue = m_scripts[device];
    queue.insert(queue.end(), faults.begin(), faults.end());
}

void FaultInjector::SetRate(FaultKind kind, double probability) {
    if (kind == FaultKind::None || kind == FaultKind::ResponseCode) {
        throw std::invalid_argument("this fault kind cannot be given as a rate");
    }
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(probability >= 0.0 && probability <= 1.0)) {
        throw std::invalid_argument("a fault rate must lie between 0 and 1");
    }
    // The kind's old rate is left out because it is about to be replaced: raising 0.6 to 0.7
    // counts as 0.7, not 1.3.
    double total = probability;
    for (const auto& [other, rate] : m_rates) {
        total += other == kind ? 0.0 : rate;
    }
    if (total > 1.0) {
        throw std::invalid_argument("fault rates add up to more than 1");
    }
    m_rates[kind] = probability;
}

Fault FaultInjector::Next(std::size_t device) {
    if (auto it = m_scripts.find(device); it != m_scripts.end() && !it->second.empty()) {
        // A scripted None also uses up its turn and gives a clean reply without a draw.
        const Fault fault = it->second.front();
        it->second.pop_front();
        return fault;
    }
    if (m_rates.empty()) {
        return {};
    }
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
    double edge = 0.0;
    // Lays the rates end to end from 0. With 0.1 and then 0.2, a draw of 0.25 picks the second
    // kind and a draw of 0.5 none.
    for (const auto& [kind, rate] : m_rates) {
        edge += rate;
        if (draw < edge) {
            return Fault{kind};
        }
    }
    return {};
}

void FaultInjector::ApplyToFrame(const Fault& fault, Frame& reply) {
    if (fault.kind == FaultKind::WrongCommand) {
        reply.command = static_cast<std::uint8_t>(reply.command + 1);
    }
    if (fault.kind == FaultKind::WrongAddress) {
        // As if the next device on the line answered: master and burst bits stay.
        std::uint8_t& last = reply.longAddress ? reply.address[kLongAddressSize - 1] : reply.address[0];
        // The added 1 wraps inside the mask, with no carry into the bits or bytes beside it.
        const std::uint8_t mask = reply.longAddress ? 0xFF : kPollingAddressMask;
        last = static_cast<std::uint8_t>((last & ~mask) | ((last + 1) & mask));
    }
}

// Needs a non-empty wire that starts with the given preambles. A cut of 5 preambles and 12 frame
// bytes leaves 5 + 6 = 11 bytes.
void FaultInjector::ApplyToWire(const Fault& fault, std::vector<std::uint8_t>& wire,
                                std::size_t preambles) {
    switch (fault.kind) {
        case FaultKind::BadChecksum:
            wire.back() ^= kChecksumFlip;
            break;
        case FaultKind::CutShort:
            // Half the frame goes out; the checksum never does.
            wire.resize(preambles + (wire.size() - preambles) / 2);
            break;
        case FaultKind::Garbage:
            wire.insert(wire.begin(), kGarbageBytes.begin(), kGarbageBytes.end());
            break;
        default:
            break;
    }
}

}  // namespace kv::hartsim
