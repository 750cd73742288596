#pragma once
// A "Range" element: the checker models, the checker built at once for a "Variable", and the
// deferred range of a "ClonedVariable" or "UpdateVariable", whose checker is built only when
// the definition meets its variable.

#include <cstdint>
#include <memory>
#include <string>

#include "definitions/CXmlHart.h"

class CKvHartVariable;
class CRangeChecker;

class CXmlRangeChecker : public CXmlHart {
public:
    CXmlRangeChecker() = default;
    ~CXmlRangeChecker() override;
    CXmlRangeChecker(const CXmlRangeChecker&) = default;
    CXmlRangeChecker& operator=(const CXmlRangeChecker&) = default;

    // The checker of a model for a type and count (see the model table); null for a model
    // that is not one. noCompressAscii picks the no-compression text checker for "Ascii".
    static std::unique_ptr<CRangeChecker> CreateCheckerForModel(const std::string& model,
                                                                std::int32_t type,
                                                                std::int32_t count,
                                                                bool noCompressAscii);

    // The checker a "Range" child of a "Variable" gives at once: the variable's type, its
    // "MaxSize" and format. Raises 10105 for an unknown model.
    static std::unique_ptr<CRangeChecker> LoadImmediateRange(
        const pugi::xml_node& range, const std::string& variableName, std::int32_t type,
        std::int32_t maxSize, bool noCompressAscii, const std::string* format);

    // Stores a deferred range's attributes.
    void LoadRange(const pugi::xml_node& range, const std::string& variableName);
    // The deferred checker for variable: its type, maximum count and format. Raises 10105 for
    // an unknown model.
    std::unique_ptr<CRangeChecker> CreateChecker(const CKvHartVariable& variable) const;

private:
    std::string m_model;
    std::string m_minValue;
    std::string m_maxValue;
    std::int32_t m_invert = 0;
};
