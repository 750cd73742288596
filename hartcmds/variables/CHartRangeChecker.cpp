/*
 * Owns the three storages a range check works with: one for the value under test and one for each
 * bound. CreateValues picks their kind from the HART type code, and both the constructor and the
 * copy constructor build through it. A copy is sized by the variable the source guards, if there
 * is one, and then filled with the source's contents. The limits themselves are entered elsewhere,
 * as CHartTypeRangeChecker and CHartDateChecker do.
 */
#include "kv/hartcmds/variables/CHartRangeChecker.h"

#include <algorithm>

#include "kv/hartcmds/values/CAscii.h"
#include "kv/hartcmds/values/CFloat.h"
#include "kv/hartcmds/values/CInt.h"
#include "kv/hartcmds/values/CUnsigned.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"
#include "variables/StorageHelpers.h"

namespace {

using kv::hartcmds::CopyDisplayFormat;
// The bare codes 100, 150 and 200, which the variables hold after construction, carry no n:
// their storages take the count, so that a checker of a 16-byte array or of a date can hold a
// value at all.
using kv::hartcmds::ElementsOfCode;

// Copies value and display format into a storage that already exists; a null on either side leaves
// the target as it was.
void CopyStorage(CVarValue* target, const CVarValue* source) {
    if (target != nullptr && source != nullptr) {
        target->Assign(*source);
        CopyDisplayFormat(*target, *source);
    }
}

}  // namespace

CHartRangeChecker::CHartRangeChecker(std::int32_t type, std::int32_t count) {
    // One bound for all elements: a float type with a count of 16 gets a value storage of 16
    // elements and bounds of one. ASCII is the exception, its bounds being texts as long as the
    // value.
    CreateValues(type, count, false);
}

CHartRangeChecker::CHartRangeChecker() = default;

CHartRangeChecker::CHartRangeChecker(const CHartRangeChecker& source)
    : CRangeChecker(source), m_type(source.m_type), m_count(source.m_count) {
    if (source.m_tempValue) {
        // The copy follows the variable the source guards, whose count may have changed since
        // the source was made.
        std::int32_t type = source.m_type;
        std::int32_t count = source.m_count;
        // The copy's own parent is not known here, so the source's is asked. If that variable grew
        // from 4 to 8 elements, the copy is made for 8.
        if (const auto* parent = dynamic_cast<const CKvHartVariable*>(source.m_parent)) {
            type = parent->GetHartType();
            count = parent->MaxCount();
        }
        // More than one bound element means limits per element, which then have to follow the new
        // count.
        const bool perElement = source.m_minValue && source.m_minValue->GetCapacity() > 1;
        CreateValues(type, count, perElement);
        CopyStorage(m_tempValue.get(), source.m_tempValue.get());
        CopyStorage(m_minValue.get(), source.m_minValue.get());
        CopyStorage(m_maxValue.get(), source.m_maxValue.get());
    }
    m_inclusive = source.m_inclusive;
    m_rangeStr = source.m_rangeStr;
    m_invertLogic = source.m_invertLogic;
}

CHartRangeChecker::~CHartRangeChecker() = default;

std::unique_ptr<CRangeChecker> CHartRangeChecker::Clone(CKvVariable* parent) const {
    return CloneAs(*this, parent);
}

void CHartRangeChecker::CreateValues(std::int32_t type, std::int32_t count, bool perElement) {
    count = std::max(count, 0);
    const std::int32_t bounds = perElement ? count : 1;
    std::unique_ptr<CVarValue> temp;
    std::unique_ptr<CVarValue> minimum;
    std::unique_ptr<CVarValue> maximum;
    switch (type) {
        case H_CHAR:
        case H_INT:
        case H_INT3:
        case H_INT4:
            temp = std::make_unique<CInt<std::int32_t>>(count);
            minimum = std::make_unique<CInt<std::int32_t>>(bounds);
            maximum = std::make_unique<CInt<std::int32_t>>(bounds);
            break;
        case H_FLOAT:
            temp = std::make_unique<CFloat<float>>(count);
            minimum = std::make_unique<CFloat<float>>(bounds);
            maximum = std::make_unique<CFloat<float>>(bounds);
            break;
        case H_UCHAR:
        case H_UINT:
        case H_UINT3:
        case H_UINT4:
            temp = std::make_unique<CUnsigned<std::uint32_t>>(count);
            minimum = std::make_unique<CUnsigned<std::uint32_t>>(bounds);
            maximum = std::make_unique<CUnsigned<std::uint32_t>>(bounds);
            break;
        default:
            // Codes with a name of their own are dealt with above; the rest are sorted by span,
            // and a code from H_ASCII up is taken as text.
            if (type >= H_ARRAY && type < H_INTARR) {
                temp = std::make_unique<CUnsigned<unsigned char>>(ElementsOfCode(type, count));
                minimum = std::make_unique<CUnsigned<unsigned char>>(bounds);
                maximum = std::make_unique<CUnsigned<unsigned char>>(bounds);
            } else if (type >= H_INTARR && type < H_ASCII) {
                temp = std::make_unique<CUnsigned<short>>(ElementsOfCode(type, count));
                minimum = std::make_unique<CUnsigned<short>>(bounds);
                maximum = std::make_unique<CUnsigned<short>>(bounds);
            } else if (type >= H_ASCII) {
                const std::int32_t n = ElementsOfCode(type, count);
                temp = std::make_unique<CAscii>(n);
                minimum = std::make_unique<CAscii>(n);
                maximum = std::make_unique<CAscii>(n);
            } else {
                return;  // not a HART type: the holders stay as they are
            }
            break;
    }
    // Reached only after all three storages are built, so an unknown type or a failed allocation
    // leaves the old storages, m_type and m_count in step with one another.
    m_tempValue = std::move(temp);
    m_minValue = std::move(minimum);
    m_maxValue = std::move(maximum);
    m_type = type;
    m_count = count;
}
