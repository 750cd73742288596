#pragma once
// Reads an "UpdateVariable" element into a pending change of an existing variable, which the
// variable map's update pass applies: new texts and switches, a (deferred) range, more bits,
// and a new enumeration (its own entries or those of another enumeration).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "definitions/CXmlHartVariable.h"
#include "definitions/CXmlRangeChecker.h"
#include "kv/hartcmds/variables/UpdateVariableDef.h"

class CKvHartVariableEnum;

class CXmlHartUpdateVariable : public CXmlHartVariable, public kv::hartcmds::UpdateVariableDef {
public:
    CXmlHartUpdateVariable();
    ~CXmlHartUpdateVariable() override;

    void LoadUpdateVariable(const pugi::xml_node& node);

    std::string TargetName() const override { return GetName(); }
    void ApplyTo(CKvHartVariable& target, bool strict) override;

protected:
    // The change with these enumeration entries; checkFirmNames compares them with the
    // target's existing firmware names first.
    void Apply(CKvHartVariable& target, const std::vector<EnumEntry>& entries, bool checkFirmNames);
    void LoadEnumList(const pugi::xml_node& enumValues);
    // 10104 when a value the target already names has another firmware name here.
    void CheckFirmEnumNames(const CKvHartVariableEnum& target,
                            const std::vector<EnumEntry>& entries) const;
    // The entries of the variable EnumFromVarName names, added to target.
    void CopyEnumsFrom(CKvHartVariable& target);

    std::vector<EnumEntry> m_entries;

private:
    struct Switch {
        bool given = false;
        std::int32_t value = 0;
    };

    std::string m_enumFrom;
    Switch m_rangeCheck;
    Switch m_littleEndian;
    Switch m_noCompress;
    Switch m_bitNum;
    Switch m_numBits;
    std::optional<CXmlRangeChecker> m_range;
};
