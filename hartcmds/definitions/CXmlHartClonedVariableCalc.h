#pragma once
// Reads a "CalculateVariable" element: a pending calculated variable whose parent is the first
// operand of its expression (the "Description" text up to the first operator).

#include <memory>

#include "definitions/CXmlHartClonedVariable.h"

class CXmlHartClonedVariableCalc : public CXmlHartClonedVariable {
public:
    CXmlHartClonedVariableCalc();
    ~CXmlHartClonedVariableCalc() override;

    void LoadCalculateVariable(const pugi::xml_node& node);

    std::unique_ptr<CKvHartVariable> CreateVariable(CKvHartVariable& source) override;

protected:
    void ReadParent() override;
};
