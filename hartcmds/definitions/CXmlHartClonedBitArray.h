#pragma once
// Reads a "ClonedBitArray" element: a pending bit array made from the members of a parent bit
// array that lie in its own bytes, each under its name with the suffix appended.

#include <cstdint>
#include <memory>
#include <string>

#include "definitions/CXmlHartClonedVariable.h"

class CXmlHartClonedBitArray : public CXmlHartClonedVariable {
public:
    CXmlHartClonedBitArray();
    ~CXmlHartClonedBitArray() override;

    void LoadClonedBitArray(const pugi::xml_node& node);

    // The parent must be a bit array (CKvXmlException 10105 otherwise); its members must exist.
    std::unique_ptr<CKvHartVariable> CreateVariable(CKvHartVariable& source) override;

private:
    std::int32_t m_startBit = 0;
    std::string m_suffix;
};
