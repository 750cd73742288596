#pragma once
// Reads a "BitEnum" element: a new one-byte enumeration, and a pending update that fills it,
// after its own "EnumValues" entries, with one entry per member of the bit arrays its
// "BitArrays" element names (value = bit number, names = the member's names).

#include <memory>
#include <string>
#include <vector>

#include "definitions/CXmlHartUpdateVariable.h"

class CKvHartVariableEnum;

class CXmlHartUpdateBitEnumVariable : public CXmlHartUpdateVariable {
public:
    CXmlHartUpdateBitEnumVariable();
    ~CXmlHartUpdateBitEnumVariable() override;

    // The new enumeration; the reader itself is the pending update.
    std::unique_ptr<CKvHartVariableEnum> LoadBitEnum(const pugi::xml_node& node);

    // The bit arrays must exist. Applied without the firmware-name check.
    void ApplyTo(CKvHartVariable& target, bool strict) override;

private:
    std::vector<std::string> m_bitArrays;
};
