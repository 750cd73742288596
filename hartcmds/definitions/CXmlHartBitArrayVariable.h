#pragma once
// Reads the variable of a "BitArray" element: a byte array split into the bit variables its
// "Param" children name (the member list itself is read as a struct).

#include <memory>

#include "definitions/CXmlHartVariable.h"

class CKvBitArrayVariable;

class CXmlHartBitArrayVariable : public CXmlHartVariable {
public:
    CXmlHartBitArrayVariable();
    ~CXmlHartBitArrayVariable() override;

    std::unique_ptr<CKvBitArrayVariable> LoadBitArray(const pugi::xml_node& node);
};
