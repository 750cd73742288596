#pragma once
// The adapter's twenty alerts: names, kinds and descriptions (the PALLAS set, and the LANCET set
// for the other maker's adapter), and how a state byte decodes. Pure data and functions; any
// thread.

#include <array>
#include <cstdint>
#include <string>

namespace kv::pallas {

inline constexpr int kAlertCount = 20;

struct AlertText {
    const char* name;
    bool twoState;           // else occurrence-only: never active
    const char* activeText;  // nullptr for an occurrence-only alert
    const char* occurredText;
};

const std::array<AlertText, kAlertCount>& AlertTable();

struct AlertState {
    bool active = false;
    bool occurred = false;
    friend bool operator==(const AlertState&, const AlertState&) = default;
};

// A two-state alert is active for state bits 3 and occurred for 1; an occurrence-only alert has
// occurred for any of them.
AlertState DecodeAlert(int alert, std::uint8_t status);

// The description of an active (`active`) or occurred alert; `pallasTexts` false gives the LANCET
// set, which names the LANCET where the PALLAS set names the PALLAS.
std::string AlertDescription(int alert, bool active, bool pallasTexts);

}  // namespace kv::pallas
