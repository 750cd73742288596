/*
 * Guards a pressure value by the ordinary limits of CRangeChecker, but only once the parent can
 * supply a variable named PresUnits. The units are looked up for their presence alone; their value
 * is not read here.
 */
#include "kv/hartcmds/variables/CHartPressureRangeChecker.h"

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/RaiseLogged.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {

constexpr const char* kPressureUnits = "PresUnits";

}  // namespace

CHartPressureRangeChecker::CHartPressureRangeChecker(std::int32_t type, std::int32_t count)
    : CHartRangeChecker(type, count) {}

CHartPressureRangeChecker::CHartPressureRangeChecker(const CHartPressureRangeChecker& source)
    : CHartRangeChecker(source) {}

CHartPressureRangeChecker::~CHartPressureRangeChecker() = default;

std::unique_ptr<CRangeChecker> CHartPressureRangeChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

bool CHartPressureRangeChecker::IsValueOutOfRange(const char* text) {
    const auto* parent = dynamic_cast<const CKvHartVariable*>(m_parent);
    // No parent, or one that is not a CKvHartVariable, makes the cast null and ends in the same
    // error 10003 as missing units.
    if (parent == nullptr || parent->GetVarNamed(kPressureUnits, false) == nullptr) {
        CKvHartException error(10003);
        error.Format("Could not find variable %s", kPressureUnits);
        kv::hartcmds::RaiseLogged(error);
    }
    return CRangeChecker::IsValueOutOfRange(text);
}
