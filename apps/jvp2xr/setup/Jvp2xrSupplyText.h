#pragma once
// The supply pressure as the user may type it into the Setup Wizard: one to three digits,
// optionally a point and at least one digit, nothing else (no sign, blank or exponent).

#include <string>

namespace kv::jvp2xr {

bool IsSupplyPressureText(const std::string& text);

}  // namespace kv::jvp2xr
