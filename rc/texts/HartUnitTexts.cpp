// The framework's unit names: the HART table unchanged.

#include "kv/rc/HartUnitRows.h"

namespace {

constexpr kv::rc::units::UnitExports kUnitExports = kv::rc::units::MakeUnitExports({});
static_assert(kv::rc::units::ExportsAreInvertible(kUnitExports));

}  // namespace

KV_RC_DEFINE_UNIT_EXPORTS(kUnitExports);
