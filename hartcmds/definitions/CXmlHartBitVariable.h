#pragma once
// Reads a "BitVariable" element into a new bit variable.

#include <memory>

#include "definitions/CXmlHartVariable.h"

class CKvHartBitVariable;

class CXmlHartBitVariable : public CXmlHartVariable {
public:
    CXmlHartBitVariable();
    ~CXmlHartBitVariable() override;

    std::unique_ptr<CKvHartBitVariable> LoadBitVariable(const pugi::xml_node& node);
};
