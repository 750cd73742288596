// Orlent JVP's unit names: the HART table with the names the Controller Config page's PV and
// remote setpoint lists show, so that every name of those lists finds its code and each of
// those codes shows the name the lists hold.

#include "kv/rc/HartUnitRows.h"

namespace {

using kv::rc::units::UnitRow;

constexpr UnitRow kJvpUnitNames[] = {
    {15, "CuFt/min"}, {19, "Cu m/hr"},   {26, "CuFt/s"},  {28, "Cu m/s"}, {123, "Std CuFt/min"},
    {130, "CuFt/hr"}, {131, "Cu m/min"}, {136, "gal/hr"}, {138, "l/hr"},  {41, "liter"},
    {43, "Cu m"},     {112, "CuFt"},     {113, "CuIn"},   {45, "meter"},  {51, "sec"},
    {52, "hr"},       {53, "day"},       {72, "g/hr"},    {75, "kg/hr"},  {76, "kg/day"},
    {82, "lb/hr"},    {83, "lb/day"},    {36, "mv"},      {58, "v"},      {37, "Ohm"},
    {38, "hz"},
};

constexpr kv::rc::units::UnitExports kJvpUnits = kv::rc::units::MakeUnitExports(kJvpUnitNames);
static_assert(kv::rc::units::ExportsAreInvertible(kJvpUnits));

}  // namespace

KV_RC_DEFINE_UNIT_EXPORTS(kJvpUnits);
