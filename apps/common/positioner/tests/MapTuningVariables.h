#pragma once
// For tests: device variables by name in a map; a missing one reads 0, as in the device
// object's map.

#include <map>
#include <string>

#include "positioner/TuningValues.h"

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

}  // namespace kv::appkit::test
