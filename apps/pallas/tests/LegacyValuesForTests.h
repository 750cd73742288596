#pragma once
// Legacy positioner field values that pass every check, for the tests of the programs that show
// the fields.

#include "configure/LegacyFields.h"

namespace kv::pallas::test {

// Values every check passes.
inline LegacyValues PassingLegacyValues() {
    LegacyValues v;
    v.bumpless = true;
    v.bumplessSpeed = 100;
    v.errorBand = 1.0F;
    v.error1Enable = true;
    v.time1 = 10.0F;
    v.tightShutoff = true;
    v.tightShutoffValue = 1.0F;
    v.lowerLimit = true;
    v.lowerLimitValue = 0.0F;
    v.upperLimit = true;
    v.upperLimitValue = 100.0F;
    v.rateUp = true;
    v.rate = 10.0F;
    v.nearPosition = 1.0F;
    v.tag = "tag1";
    v.descriptor = "descriptor";
    v.message = "message";
    v.date = "01/02/2003";
    v.assemblyNumber = 1;
    v.outputs[0] = {5, 50.0F, 0};
    v.outputs[1] = {6, 150.0F, 1};  // the adapter's map keeps the switch values in one byte
    v.lowSignal = 4.0F;
    v.highSignal = 20.0F;
    v.characterization = 0;
    v.pressureUnits = "psi";
    return v;
}

}  // namespace kv::pallas::test
