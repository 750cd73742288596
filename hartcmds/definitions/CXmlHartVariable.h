#pragma once
// Reads a "Variable" element into a new device variable (an enumeration when it has
// "EnumValues"), with its checker from "Range" or "MultiRange". Also the enumeration entries
// that the bit-variable and update readers share.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "definitions/CXmlHart.h"

class CKvHartVariable;
class CKvHartVariableEnum;
class CRangeChecker;

class CXmlHartVariable : public CXmlHart {
public:
    // One attribute of an "EnumValues" element.
    struct EnumEntry {
        std::string value;
        std::string firmwareName;
        std::string displayName;
    };

    CXmlHartVariable();
    ~CXmlHartVariable() override;
    CXmlHartVariable(const CXmlHartVariable&) = delete;
    CXmlHartVariable& operator=(const CXmlHartVariable&) = delete;

    // A reader may load one variable after another (its buffers are reused).
    std::unique_ptr<CKvHartVariable> LoadVariable(const pugi::xml_node& node);

    // The entries of an "EnumValues" element, in attribute order.
    static std::vector<EnumEntry> ReadEnumEntries(const pugi::xml_node& enumValues);
    // Adds each entry (firmware pair, then display pair); the last display name, when not
    // empty, becomes the value; the variable is marked not initialized.
    static void AddEnumEntries(CKvHartVariableEnum& variable,
                               const std::vector<EnumEntry>& entries);

protected:
    void LoadEnumValues(CKvHartVariableEnum& variable, const pugi::xml_node& enumValues);
    void LoadRange(const pugi::xml_node& range);
    void LoadMultiRange(const pugi::xml_node& multiRange);
    // The "+n" and "," forms included; raises 10105 for a token without a code.
    std::int32_t ReadDataType();
    // The same for the attribute's text already found (null when absent: raises 10104).
    std::int32_t ReadDataType(const char* token);
    // The text attributes every variable kind has.
    void ReadTexts();

    std::string m_printf;
    std::string m_default;
    std::string m_displayName;
    std::string m_description;
    std::string m_units;
    std::int32_t m_type = 0;
    std::int32_t m_maxSize = 1;
    bool m_noCompressAscii = false;
    std::unique_ptr<CRangeChecker> m_checker;

private:
    // A minimum count attribute's text (null when absent): absent, or equal to "MaxSize",
    // stands for the maximum count.
    std::int32_t MinCount(const char* value, const CKvHartVariable& variable) const;
};
