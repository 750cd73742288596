#pragma once
// A struct: a named sequence of member variables of the map, which a frame carries as a struct
// array of up to GetMaxStructArraySize elements (each member holds one value per element).
// Variable-count requests and responses carry fewer elements: the base's four minimum counts
// are the struct array's minimum element counts. The struct's own value (H_UCHAR) is not used.
//
// Members are resolved from their names by GetVariables, once every variable exists; the map
// owns them and the struct only refers to them. When the map replaces a member under its name,
// the map resolves the struct again, so a member pointer never outlives its variable. A member
// that would make the struct contain itself is refused, so every walk ends.
//
// Threading: the member walks (GetVariables, GetStructSize, ActualCount, SetActualCount,
// AlignVarMaxSize) hold the class-wide re-entrant CKvVariable::m_Mutex. Lock order: a map's
// lock before CKvVariable::m_Mutex (GetVariables takes its map's lock first).
//
// Clone is not overridden: a clone is a plain CKvHartVariable copy of the base part.

#include <cstdint>
#include <string>
#include <vector>

#include "kv/hartcmds/variables/CKvHartVariable.h"

class CKvHartStructVariable : public CKvHartVariable {
public:
    static constexpr std::int32_t kDefaultMaxStructArraySize = 10;

    CKvHartStructVariable();
    CKvHartStructVariable(const char* name, std::int32_t count);
    // Maximum size, member names and member pointers.
    CKvHartStructVariable(const CKvHartStructVariable& source);
    // Member by member; each object keeps its own storages.
    CKvHartStructVariable& operator=(const CKvHartStructVariable& source);
    using CKvHartVariable::operator=;
    ~CKvHartStructVariable() override;

    // The actual count of the first member (0 without members); setting it sets every member's.
    std::int32_t ActualCount() const override;
    void SetActualCount(std::int32_t count) override;
    using CKvHartVariable::IsValueOutOfRange;
    bool IsValueOutOfRange(const char* text) const override;
    // "Struct".
    std::string AsString(const char* format) const override;
    // "Struct" followed by GetHartMaxSizeStr(side).
    std::string GetHartTypeStr(ReqOrRsp side) const override;
    // "Struct".
    virtual std::string GetHartTypeStr() const;
    // A side is variable when its minimum count differs from the maximum size.
    bool IsVariableCountRspFirmware() const override;
    bool IsVariableCountReqFirmware() const override;
    bool IsVariableCountRsp() const override;
    bool IsVariableCountReq() const override;
    std::int32_t GetSpecialArkVarLength() const override;
    // "[max]" when the side's minimum equals the maximum size, else "[min-max]".
    std::string GetHartMaxSizeStr(ReqOrRsp side) const override;
    const char* GetHartRawTypeStr() const override;
    // Gives every member the maximum size as its count first.
    std::int32_t StructMaxCount() const override;
    // Throws CKvHartRspOvrException for an index outside the members.
    CKvHartVariable* GetVariableAt(std::int32_t index) override;
    std::int32_t GetNumOfMembers() const override;
    // GetStructSize() x maximum size.
    std::int32_t GetHartTypeSize() const override;

    // Resolves the members from the names: each is looked up in the map (CKvHartException
    // 10003 for a missing one), given the maximum size as its count, and given the struct's
    // minimum counts of the variable-count sides. On any error the member list is left empty.
    // A member that is this struct, or contains it, raises CKvHartException 10002.
    virtual void GetVariables();
    // Bytes of one element: the sum of each member's GetHartTypeSize() / MaxCount().
    virtual std::int32_t GetStructSize() const;
    // Gives member the maximum size as its count, with a WARN line when its count was neither 1
    // nor the maximum size.
    virtual void ResizeVarValue(CKvHartVariable* member) const;
    using CKvHartVariable::ResizeVarValue;

    // The member names, which a definition reader appends to.
    std::vector<std::string>& GetVariableNameVec() { return m_memberNames; }
    void GetMemberNames(std::vector<const char*>& names) const;
    // Also sets all four minimum counts: a fresh struct array has a fixed count.
    void SetMaxStructArraySize(std::int32_t size);
    std::int32_t GetMaxStructArraySize() const { return m_maxStructArraySize; }
    // Whole elements in a byte count; 0 when an element takes no bytes.
    std::int32_t GetLengthFrom(std::int32_t bytes) const;
    void AlignVarMaxSize() const;
    bool IsAlreadyResolved() const;
    // True when variable is one of the resolved members.
    bool HasMember(const CKvHartVariable* variable) const;

protected:
    // A copy of the member list taken under the lock, for walks that call into the map (whose
    // lock comes first).
    std::vector<CKvHartVariable*> Members() const;

private:
    // True when this struct is reachable from candidate through struct members.
    bool IsReachableFrom(const CKvHartVariable* candidate) const;

    std::int32_t m_maxStructArraySize = kDefaultMaxStructArraySize;
    std::vector<std::string> m_memberNames;
    std::vector<CKvHartVariable*> m_members;  // guarded by CKvVariable::m_Mutex; not owned
};
