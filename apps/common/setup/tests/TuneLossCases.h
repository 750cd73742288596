#pragma once
// For the line tests of the end of an automatic tuning: the read of the tuned values (216) or
// their write-back (173) lost or refused on every try of the server, and the faults that make
// the simulated device do so. Also the put-back of a tuning stopped while it ran: taken, or its
// 173 lost or refused as at the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kv/hartsim/FaultInjector.h"
#include "setup/SetupMeasurements.h"

namespace kv::appkit::test {

struct TuneLossCase {
    const char* name;
    int command;               // the end's command that is lost or refused
    kv::hartsim::Fault fault;  // on every try of the server
    bool writeSent;            // 173 on the wire
    const char* reason;        // after "sCL2_15"
};

inline constexpr std::uint8_t kWriteProtectedCode = 7;

inline const std::vector<TuneLossCase>& TuneLossCases() {
    static const std::vector<TuneLossCase> cases = {
        {"read_unanswered", 216, {kv::hartsim::FaultKind::NoReply}, false, kTunedValuesNotRead},
        {"write_back_unanswered",
         173,
         {kv::hartsim::FaultKind::NoReply},
         true,
         kTunedValuesNotWritten},
        {"write_back_refused", 173,
         kv::hartsim::Fault{kv::hartsim::FaultKind::ResponseCode, kWriteProtectedCode}, true,
         kTunedValuesNotWritten},
    };
    return cases;
}

// The faults to script when the case's command goes out on a line whose server tries each
// request `tries` times.
inline std::vector<kv::hartsim::Fault> TuneLossFaults(const TuneLossCase& c, int tries) {
    return std::vector<kv::hartsim::Fault>(static_cast<std::size_t>(tries), c.fault);
}

inline constexpr int kTuneWriteBack = 173;

struct PutBackCase {
    const char* name;
    std::optional<kv::hartsim::Fault> fault;  // on every try of the put-back's 173; none: taken
    const char* reason;                       // the row fails with it; none: "Canceled"
};

inline std::vector<PutBackCase> PutBackCases() {
    std::vector<PutBackCase> cases{{"write_back_taken", std::nullopt, nullptr}};
    for (const TuneLossCase& c : TuneLossCases()) {
        if (c.command == kTuneWriteBack) {
            cases.push_back({c.name, c.fault, c.reason});
        }
    }
    return cases;
}

}  // namespace kv::appkit::test
