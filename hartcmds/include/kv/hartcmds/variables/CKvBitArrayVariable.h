#pragma once
// A run of status bytes split into bit variables (CKvHartBitVariable) from a start bit on. The
// variable's own value is the byte array (H_UCHAR, the count given at construction). Members
// carry absolute bit numbers: a member at bit number b occupies bit b - StartBitNum of the byte
// array, bit p being bit p % 8 of byte p / 8 counted from the least significant bit. Storing
// the bytes (SetValue, SetBit) fills the members; reading them (GetValue) gathers the
// initialized members first. Byte-aligned fields of whole bytes travel as a frame packs their
// type; other fields bit by bit.
//
// A member whose bits lie outside the byte array throws CKvHartRspOvrException. Threading as
// CKvHartStructVariable.

#include <cstdint>
#include <string>

#include "kv/hartcmds/variables/CKvHartStructVariable.h"

class CKvBitArrayVariable : public CKvHartStructVariable {
public:
    // type is not used: the bytes are H_UCHAR. The maximum struct-array size is 1.
    CKvBitArrayVariable(const char* name, std::int32_t type, std::int32_t count);
    ~CKvBitArrayVariable() override;

    // The byte array's own test.
    using CKvHartStructVariable::IsValueOutOfRange;
    bool IsValueOutOfRange(const char* text) const override;
    // Gathers the members into the bytes, then copies the bytes into target.
    using CKvHartStructVariable::GetValue;
    void GetValue(CKvVariable* target) override;
    // Sets bit - StartBitNum of the bytes; every member at bit number bit takes value.
    void SetBit(unsigned bit, unsigned char value) override;
    // The text of the bytes.
    std::string AsString(const char* format) const override;
    // Takes the source's bytes and distributes them to the members.
    using CKvHartStructVariable::SetValue;
    void SetValue(const CKvVariable* source) override;
    // The byte count of the array (both sizes are the byte count).
    std::int32_t GetHartTypeSize() const override;
    using CKvHartStructVariable::GetHartTypeStr;
    // The byte array's type text for the request side ("uchar[2]").
    std::string GetHartTypeStr() const override;
    std::int32_t GetStructSize() const override;

    void SetStartBitNum(std::int32_t bit) { m_startBitNum = bit; }
    std::int32_t GetStartBitNum() const { return m_startBitNum; }

private:
    // The member's field: its first bit in the byte array and its width, checked to lie within.
    struct Field {
        std::int32_t first;
        std::int32_t bits;
    };
    Field FieldOf(const CKvHartVariable& member) const;
    void Distribute();
    void Gather();

    std::int32_t m_startBitNum = 0;
};
