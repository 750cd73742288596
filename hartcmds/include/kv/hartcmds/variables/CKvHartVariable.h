#pragma once
// The device variable with a HART data type: the base of every variable a device definition
// declares and a command lists. The type code (HartTypes.h) chooses the value storage and the
// temporary storage, the VARIANT type, the size on the wire and the limits of the type. The
// variable knows the map that holds it and takes its units from another variable of that map
// when its units text names one. Minimum element counts let a request or response carry fewer
// elements than MaxCount.
//
// The "+n" codes are normalised at construction: 100 + n becomes a byte array of code 9 (a
// HART date for n = 3 and a 16-byte array for n = 16 keep code 100), 150 + n an array of n
// 16-bit values of code 10, 200 + n a text of n characters of code 200. Copies rebuild the
// "+n" form from the count.
//
// The last five virtual operations let frames treat a plain variable as a struct of one member,
// itself. Threading as CKvVariable; the type texts run under CKvVariable::m_Mutex.

#include <cstdint>
#include <memory>
#include <string>

#include "kv/hartcmds/variables/CKvVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

class CHartVariableMap;

namespace kv::hartcmds {
struct TypeCheckerCache;
}  // namespace kv::hartcmds

class CKvHartVariable : public CKvVariable {
public:
    // Creates the storages for type and count; the minimum counts are count, also where a "+n"
    // code gives another MaxCount.
    CKvHartVariable(const char* name, std::int32_t type, std::int32_t count);
    // No storages, type 0: usable only after an assignment from another variable.
    CKvHartVariable();
    // A copy with its own storages; the value is copied when the source is initialized.
    CKvHartVariable(const CKvHartVariable& source);
    CKvHartVariable& operator=(const CKvHartVariable&) = delete;
    // Takes the source's type, storages (new ones), format and value; keeps its own minimum
    // counts; always leaves this variable initialized.
    virtual CKvHartVariable& operator=(const CKvHartVariable* source);
    ~CKvHartVariable() override;

    std::unique_ptr<CKvVariable> Clone() const override;
    // Clone as a HART variable: every kind derived from this one clones to one.
    std::unique_ptr<CKvHartVariable> CloneHartVariable() const;

    // ---- the type table, usable without a variable
    // The code of a token ("H_UINT", "H_ARRAY+16", "H_ASCII,32"); -1 for anything else,
    // including a count that does not fit the code's range.
    static std::int32_t GetHartTypeFromStr(const char* text);
    // "char", "int2", ... for the listed codes; "" for any other.
    static const char* GetHartTypeFor(std::int32_t code);
    static VARTYPE HartToVariantType(std::int32_t code, std::int32_t count);
    static std::int32_t GetNumBytesForType(std::int32_t code);
    static void GetMaxValueForType(std::int32_t code, KvVariant& out);
    static void GetMinValueForType(std::int32_t code, KvVariant& out);

    // ---- the variable's own type
    std::int32_t GetHartType() const { return m_type; }
    VARTYPE GetVariantType() const override;
    // Bytes on the wire; texts count packed (four characters in three bytes) unless marked
    // not compressed.
    virtual std::int32_t GetHartTypeSize() const;
    virtual std::int32_t GetSpecialArkVarLength() const;
    virtual std::int32_t StructMaxCount() const;
    virtual std::int32_t GetNumOfMembers() const;
    virtual CKvHartVariable* GetVariableAt(std::int32_t index);
    // "H_UCHAR", ...; null for a code outside the table.
    virtual const char* GetHartRawTypeStr() const;
    std::string GetHartTypeStrNoSize() const;
    // "uchar[1-8](h)": type text, counts of the side, "(h)" or "(c)".
    virtual std::string GetHartTypeStr(ReqOrRsp side) const;
    virtual std::string GetHartMaxSizeStr(ReqOrRsp side) const;
    std::string GetFormatStr() const;
    std::string GetAsStringFormat() const;
    // Display format of the value, the temporary storage and the checker's storages.
    void SetAsStringFormat(const char* format);

    // ---- counts
    std::int32_t GetMinCountReq() const { return m_minCountReq; }
    void SetMinCountReq(std::int32_t count) { m_minCountReq = count; }
    std::int32_t GetMinCountRsp() const { return m_minCountRsp; }
    void SetMinCountRsp(std::int32_t count) { m_minCountRsp = count; }
    void SetMinCountReqFirmware(std::int32_t count) { m_minCountReqFirmware = count; }
    void SetMinCountRspFirmware(std::int32_t count) { m_minCountRspFirmware = count; }
    std::int32_t GetMinCountReqFirmware() const;
    std::int32_t GetMinCountRspFirmware() const;
    virtual bool IsVariableCountReq() const;
    virtual bool IsVariableCountRsp() const;
    virtual bool IsVariableCountReqFirmware() const;
    virtual bool IsVariableCountRspFirmware() const;
    std::int32_t GetMinCount(ReqOrRsp side) const;
    void SetMinCount(std::int32_t count, ReqOrRsp side);
    std::int32_t GetMinCountFirmware(ReqOrRsp side) const;
    void SetMinCountFirmware(std::int32_t count, ReqOrRsp side);
    bool IsVariableCount(ReqOrRsp side) const;
    bool IsVariableCountFirmware(ReqOrRsp side) const;
    // A new count also becomes all four minimum counts; the same count changes nothing.
    void ResizeVarValue(std::int32_t count) override;
    // Only when the request count is fixed.
    void AutoFillToEnd() override;

    // ---- little-endian frames
    void SetLittleEndian(bool littleEndian) { m_littleEndian = littleEndian; }
    bool IsLittleEndian() const { return m_littleEndian; }

    // ---- map and units
    void SetHartVariableMap(CHartVariableMap* map) { m_map = map; }
    CHartVariableMap* GetHartVariableMap() const { return m_map; }
    // A variable of the owning map; null without a map.
    CKvHartVariable* GetVarNamed(const char* name, bool missingIsError) const;
    // The current text of the units variable the units text names, else the units text.
    const char* GetUnitsStr() override;
    // The display name of the units variable the units text names, else the units text.
    const char* GetUnitsStrDoc() override;

    // A text replaces the whole value whatever the index.
    bool UpdateAt(std::int32_t index, const char* text) override;

protected:
    bool IsValueOutOfTypeAt(const char* text, std::int32_t index) const override;
    bool IsValueOutOfType(const char* text) const override;

    // Value storage for the current type code and MaxCount; the "+n" codes are normalised
    // here. The temporary storage of the same code and count is made when first used.
    void CreateCVarValue();
    // The temporary storage, made on the first call after CreateCVarValue (under
    // CKvVariable::m_Mutex, as comparisons may run on several threads).
    CVarValue* TempValue() const override;
    std::unique_ptr<CVarValue> CreateTempValue(std::int32_t code, std::int32_t count) const;
    // True for a HART date (code 100 with a date storage).
    bool IsDate() const;
    // The member-by-member part of the derived kinds' plain assignments, with value semantics:
    // the virtual assignment (own storages), then the source's initialized mark, minimum counts
    // and bit fields.
    void AssignMembersFrom(const CKvHartVariable& source);

private:
    // The code the copy constructor and the assignment rebuild: "+n" from the count.
    static std::int32_t CodeWithCount(const CKvHartVariable& source);
    // The checker of the type's limits, with this variable's display state: for the whole
    // value (a text checker for texts, with this variable as parent) or for one element.
    std::unique_ptr<CRangeChecker> MakeTypeChecker(bool wholeValue) const;
    // The type checker for the current state: one shared by every variable in the same type,
    // count and display state, looked up again only when this variable's state changes. Called
    // under CVarValue::m_Mutex, which guards the checkers and the cache.
    CRangeChecker& TypeChecker(bool wholeValue) const;

    std::int32_t m_type = 0;
    CHartVariableMap* m_map = nullptr;
    bool m_littleEndian = false;
    std::string m_unitsCache;
    std::int32_t m_minCountReq = 1;
    std::int32_t m_minCountRsp = 1;
    std::int32_t m_minCountReqFirmware = 1;
    std::int32_t m_minCountRspFirmware = 1;
    // The code and count the temporary storage is made with; code 0 while there is none to
    // make. Most variables of a definition are never compared with a text, so their
    // temporary storage is never made.
    std::int32_t m_tempCode = 0;
    std::int32_t m_tempCount = 0;
    // Made on the first type check; never copied (a copy looks its checkers up itself).
    mutable std::unique_ptr<kv::hartcmds::TypeCheckerCache> m_typeCheckers;
};
