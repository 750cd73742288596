#pragma once
// The identity texts the Check and Calibrate pages of Orlent JVP show beside their values, from
// the bound variables. UI thread only.

#include <string>

namespace kv::jvp {

struct Jvp1CheckInfo {
    std::string tag;
    std::string descriptor;
    std::string message;
    std::string date;
    std::string assembly;
    std::string pressureUnit;
    friend bool operator==(const Jvp1CheckInfo&, const Jvp1CheckInfo&) = default;
};

// Tag, descriptor, message, the date as text, the assembly number and the pressure unit's name.
Jvp1CheckInfo BoundInfoTexts();

}  // namespace kv::jvp
