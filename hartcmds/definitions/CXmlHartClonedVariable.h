#pragma once
// Reads a "ClonedVariable" element into a pending definition that the variable map's cloned
// pass applies: a copy of the parent variable under a new name, with its own texts, size and
// (deferred) range.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "definitions/CXmlHartVariable.h"
#include "definitions/CXmlRangeChecker.h"
#include "kv/hartcmds/variables/ClonedVariableDef.h"

class CXmlHartClonedVariable : public CXmlHartVariable, public kv::hartcmds::ClonedVariableDef {
public:
    CXmlHartClonedVariable();
    ~CXmlHartClonedVariable() override;

    void LoadClonedVariable(const pugi::xml_node& node);

    std::string SourceName() const override { return m_parent; }
    std::unique_ptr<CKvHartVariable> CreateVariable(CKvHartVariable& source) override;

protected:
    // The parent's name from the element ("Parent").
    virtual void ReadParent();
    // Remembers the last "Range" child of the element.
    void ReadDeferredRange(const pugi::xml_node& node);

    std::string m_parent;
    std::optional<CXmlRangeChecker> m_range;
};
