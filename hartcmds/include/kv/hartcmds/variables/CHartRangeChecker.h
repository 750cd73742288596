#pragma once
// The base of every checker the library creates ("Standard" in a device definition): it makes
// its storages from a HART type code, in the widened kind of the type, so that every signed
// integer type is tested as a 32-bit signed value and every unsigned one as a 32-bit unsigned
// value. Copies (Clone) rebuild the storages for the type and count of the source's parent and
// take over the source's values, display formats and settings.

#include <cstdint>
#include <memory>

#include "kv/hartcmds/variables/CRangeChecker.h"

class CHartRangeChecker : public CRangeChecker {
public:
    // Storages for type: the value under test holding count elements, each bound one element.
    CHartRangeChecker(std::int32_t type, std::int32_t count);
    // No storages: the base of checkers that make their own (or none).
    CHartRangeChecker();
    CHartRangeChecker(const CHartRangeChecker& source);
    ~CHartRangeChecker() override;

    std::unique_ptr<CRangeChecker> Clone(CKvVariable* parent) const override;

    // The HART type and count the storages were made for.
    std::int32_t GetHartType() const { return m_type; }
    std::int32_t GetCount() const { return m_count; }

protected:
    // Creates the three storages for a type code (see the table in the source); with
    // perElement the bounds hold count elements each. An unlisted code leaves them as they are.
    void CreateValues(std::int32_t type, std::int32_t count, bool perElement);

    std::int32_t m_type = 0;
    std::int32_t m_count = 0;
};
