#pragma once
// A data frame that appends and reads whole device variables by their HART type: plain
// variables as a struct of one member, structs element by element (a variable-count response
// stops where the response ends), byte arrays, 16-bit arrays and texts whole, little-endian
// members least significant byte first, and bit variables (IsBitMap) as bit maps, most
// significant bit first, sharing a byte with the bit variables that follow them inside one
// struct. Also prints both buffers for the log.
//
// Errors: an element index beyond a variable's elements throws CKvHartRspOvrException; a
// response shorter than its variables raises CKvHartException 10004 after the read; a byte or
// 16-bit array request with a partial value raises 10001. Nothing is copied past a buffer or a
// variable's storage. Values read before a failure keep their new contents.

#include <cstdint>
#include <string>

#include "kv/hartcmds/commands/CHartDataFrameEx.h"

class CKvHartVariable;

class CHartDataFrameVariable : public CHartDataFrameEx {
public:
    CHartDataFrameVariable();
    explicit CHartDataFrameVariable(const KvVariant& reply);
    ~CHartDataFrameVariable() override;

    // Closes an open bit-map byte, then appends the variable (element index for the whole
    // kinds: byte array, 16-bit array, text; every element present for the others).
    void AddVariable(CKvHartVariable* variable, std::int32_t index);
    // Fails with 10004 when no response byte is left; closes an open bit-map byte; then reads
    // the variable (the whole kinds are marked initialized).
    void GetVariable(CKvHartVariable* variable, std::int32_t index);
    // Elements 0 .. ActualCount - 1 of every member.
    void AddStruct(CKvHartVariable* variable);
    // Elements 0 .. StructMaxCount - 1 of every member; each member's actual count follows the
    // elements read and it is marked initialized.
    void GetStruct(CKvHartVariable* variable);
    // One value by HART type.
    void ReallyAddVariable(CKvHartVariable* variable, std::int32_t index);
    void ReallyGetVariable(CKvHartVariable* variable, std::int32_t index);
    // The element's bytes, least significant first, as many as the type has on the wire.
    void ReallyAddVariableLittleEndian(CKvHartVariable* variable, std::int32_t index);
    void ReallyGetVariableLittleEndian(CKvHartVariable* variable, std::int32_t index);
    // The same bytes as AddPackedAscii.
    virtual int AddAscii(std::int32_t n, const std::string& text);
    // Appends the data bytes of a finalised frame (nothing for one never finalised).
    void AddDataFrame(const CHartDataFrame& other);
    // Returns the previous read position; a negative one throws CKvHartRspOvrException.
    std::int32_t SetRspIndex(std::int32_t index);

    // "None" without a finalised request with data, else "Count=%d: " and the request bytes
    // (count byte first) as "%02X", blank-separated, 40 to a line, each line ending in "\n".
    std::string RqstAsString() const;
    // "Count=%d: " and the response bytes in the same form.
    std::string RspAsString() const;

protected:
    void AddBitMap(CKvHartVariable* variable);
    void GetBitMap(CKvHartVariable* variable);

private:
    // 10004 when the read position has passed the response length.
    void CheckRspEnd() const;
    [[noreturn]] void RaiseNotEnoughData(std::int32_t position) const;
    void AddMember(CKvHartVariable* member, std::int32_t index);
    void GetMember(CKvHartVariable* member, std::int32_t index);
};
