// Orlent GLMX's unit names: the HART table with the names its drop lists show (level, volume,
// weight and setpoint units), so that a name chosen in a list finds its code and a code shows the
// name the list holds.

#include "kv/rc/HartUnitRows.h"

namespace {

using kv::rc::units::UnitRow;

constexpr UnitRow kGlmxUnitNames[] = {
    {41, "liter"}, {43, "CuMtr"}, {45, "meter"}, {60, "gram"}, {112, "CuFt"}, {113, "CuIn"},
};

constexpr kv::rc::units::UnitExports kGlmxUnits = kv::rc::units::MakeUnitExports(kGlmxUnitNames);
static_assert(kv::rc::units::ExportsAreInvertible(kGlmxUnits));

}  // namespace

KV_RC_DEFINE_UNIT_EXPORTS(kGlmxUnits);
