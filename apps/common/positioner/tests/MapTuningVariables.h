#pragma once
// For tests: device variables by name in a map; a missing one reads 0, as in the device
// object's map.

#include <map>
#include <optional>
#include <string>

#include "positioner/AdvancedTuningModel.h"

namespace kv::appkit::test {

class MapTuningVariables : public TuningVariables {
public:
    double Get(const char* name) override {
        const auto it = values.find(name);
        return it == values.end() ? 0.0 : it->second;
    }
    void Set(const char* name, double value) override { values[name] = value; }
    std::map<std::string, double> values;
};

// A check's outcome as text ("" accepted, else "symbol:" or "text:" and the text), so that
// failures compare by their texts and print readably.
inline std::string CheckText(const std::optional<TuningCheckFailure>& failure) {
    if (!failure) {
        return "";
    }
    return failure->symbol != nullptr ? std::string("symbol:") + failure->symbol
                                      : std::string("text:") + failure->fixedText;
}

}  // namespace kv::appkit::test
