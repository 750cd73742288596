// Orlent 38900's unit names: the HART table with the names of its level unit list and of the
// displacer's volume, weight and height units, so that a name chosen in a list finds its code
// and a code shows the name the list holds.

#include "kv/rc/HartUnitRows.h"

namespace {

using kv::rc::units::UnitRow;

constexpr UnitRow kLevelUnitNames[] = {
    {41, "liter"}, {44, "feet"}, {47, "inch"}, {63, "pound"}, {112, "Cu_Ft"}, {113, "Cu_In"},
};

constexpr kv::rc::units::UnitExports kLevelUnits = kv::rc::units::MakeUnitExports(kLevelUnitNames);
static_assert(kv::rc::units::ExportsAreInvertible(kLevelUnits));

}  // namespace

KV_RC_DEFINE_UNIT_EXPORTS(kLevelUnits);
