#pragma once
// One bit or one bit field of a status byte or word, shown by name like an enumeration, with an
// alarm level and a fault category (a value of the enumeration "FaultCategory"). The bit number
// (the absolute position of the field's lowest bit) and the number of bits are the CKvVariable
// fields; the field's value is held in the variable's own storage. A bit variable never changes
// its count. Threading as CKvHartVariableEnum.

#include <cstdint>
#include <memory>
#include <string>

#include "kv/hartcmds/variables/CKvHartVariableEnum.h"

class CKvHartBitVariable : public CKvHartVariableEnum {
public:
    // Value 0, marked initialized (there is no storage until an assignment gives one).
    CKvHartBitVariable();
    CKvHartBitVariable(const char* name, std::int32_t type, std::int32_t count);
    // Bit number, number of bits, alarm level and fault category included.
    CKvHartBitVariable(const CKvHartBitVariable& source);
    CKvHartBitVariable& operator=(const CKvHartBitVariable& source);
    using CKvHartVariableEnum::operator=;
    ~CKvHartBitVariable() override;

    std::unique_ptr<CKvVariable> Clone() const override;
    // Does nothing: a bit field keeps its count.
    void ResizeVarValue(std::int32_t count) override;
    // Stores the number; unless the description already holds "Bit ", appends the label
    // "Bit %d" (one bit) or "Bit %d [%d]" (number, bits) to it, on a line of its own, and makes
    // the label the units text. Set the description and number of bits first.
    void SetBitNumber(unsigned bitNumber) override;
    bool IsBitMap() const override { return true; }

    void SetAlarmLevel(std::int32_t level) { m_alarmLevel = level; }
    std::int32_t GetAlarmLevel() const { return m_alarmLevel; }
    void SetFaultCategory(std::int32_t category) { m_faultCategory = category; }
    std::int32_t GetFaultCategory() const { return m_faultCategory; }
    // The name the enumeration "FaultCategory" of the owning map gives the fault category (its
    // number when that variable is not an enumeration). A missing "FaultCategory", or no map,
    // raises CKvHartException 10003.
    std::string GetFaultCategoryAsString() const;

private:
    std::int32_t m_alarmLevel = 0;
    std::int32_t m_faultCategory = 0;
};
