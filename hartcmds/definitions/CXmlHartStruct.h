#pragma once
// Reads the struct form ("Struct", "VarArray", "IndexedVarArray", the members of "BitArray"):
// a struct definition named "Name" whose parameter list holds the "Param" texts in order.

#include <memory>

#include "definitions/CXmlHart.h"

struct HartCmdInfo_t;

class CXmlHartStruct : public CXmlHart {
public:
    CXmlHartStruct();
    ~CXmlHartStruct() override;

    // An empty "Param" raises 10106.
    std::unique_ptr<HartCmdInfo_t> LoadStruct(const pugi::xml_node& node);
};
