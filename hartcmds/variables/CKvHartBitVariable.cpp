/*
 * Holds a bit or a group of bits as an enumerated variable, along with an alarm level and a fault
 * category. Setting the bit number also labels the variable in its description and units, and the
 * fault category's name is looked up in the variable map on request.
 */
#include "kv/hartcmds/variables/CKvHartBitVariable.h"

#include <cstring>

#include "kv/hartcmds/support/StringPrintf.h"
#include "variables/MapLookup.h"

namespace {

constexpr const char* kFaultCategory = "FaultCategory";
constexpr const char* kBitLabelMark = "Bit ";

}  // namespace

CKvHartBitVariable::CKvHartBitVariable() {
    SetValue(std::uint8_t{0});
    SetInitialized(true);
}

CKvHartBitVariable::CKvHartBitVariable(const char* name, std::int32_t type, std::int32_t count)
    : CKvHartVariableEnum(name, type, count) {}

CKvHartBitVariable::CKvHartBitVariable(const CKvHartBitVariable& source)
    : CKvHartVariableEnum(source),
      m_alarmLevel(source.m_alarmLevel),
      m_faultCategory(source.m_faultCategory) {
    // The plain field: the copy's texts already carry the label.
    CKvVariable::SetBitNumber(source.GetBitNumber());
    SetNumberOfBits(source.GetNumberOfBits());
}

CKvHartBitVariable& CKvHartBitVariable::operator=(const CKvHartBitVariable& source) {
    if (&source != this) {
        CKvHartVariableEnum::operator=(static_cast<const CKvHartVariableEnum&>(source));
        m_alarmLevel = source.m_alarmLevel;
        m_faultCategory = source.m_faultCategory;
    }
    return *this;
}

CKvHartBitVariable::~CKvHartBitVariable() = default;

std::unique_ptr<CKvVariable> CKvHartBitVariable::Clone() const {
    return std::make_unique<CKvHartBitVariable>(*this);
}

// Does nothing, so a struct that resizes its members leaves the count of a bit variable unchanged.
void CKvHartBitVariable::ResizeVarValue(std::int32_t) {}

void CKvHartBitVariable::SetBitNumber(unsigned bitNumber) {
    CKvVariable::SetBitNumber(bitNumber);
    const std::string description = GetDescription();
    // A text that already holds the mark is left alone, so a second call changes the number but
    // adds no second label.
    if (description.find(kBitLabelMark) != std::string::npos) {
        return;
    }
    // Bit 3 with one bit reads "Bit 3", with two bits "Bit 3 [2]"; the number of bits must
    // therefore be set before this call.
    const std::string label =
        GetNumberOfBits() == 1
            ? kv::hartcmds::StringPrintf("Bit %u", bitNumber)
            : kv::hartcmds::StringPrintf("Bit %u [%u]", bitNumber, GetNumberOfBits());
    SetDescription((description.empty() ? label : description + "\n" + label).c_str());
    SetUnitsStr(label.c_str());
}

std::string CKvHartBitVariable::GetFaultCategoryAsString() const {
    auto& category = kv::hartcmds::FindInMapOf(*this, kFaultCategory);
    // Without an enumeration behind the name, the category falls back to its decimal number.
    if (const auto* names = dynamic_cast<const CKvHartVariableEnum*>(&category)) {
        return names->GetEnumForValue(static_cast<std::uint32_t>(m_faultCategory));
    }
    return std::to_string(m_faultCategory);
}
