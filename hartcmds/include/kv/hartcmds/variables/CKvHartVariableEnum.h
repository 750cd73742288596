#pragma once
// An enumerated device variable: its numeric value carries names, so a user sees and types a
// name where the device sends a number. Three ordered lists, keyed by text compared as bytes
// (so "10" sorts before "2"): names (name -> value text), labels (value text -> name) and
// firmware names (firmware name -> value text). A value text is the canonical text of the
// value, as the value storage prints it without a format at the time the pair is added.
//
// Arrays (MaxCount 2 or more) take and show numbers only, except through UpdateAt and
// AsStringAt, which translate names element by element.
//
// The class-wide switch SetValueAsString(true) makes every enumeration show numbers and stop
// reporting itself as an enumeration. Threading as CKvHartVariable; the lists have no lock of
// their own and are changed only while definitions load.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kv/hartcmds/variables/CKvHartVariable.h"

class CKvHartVariableEnum : public CKvHartVariable {
public:
    // Type 0 without storages (usable after an assignment); range checking switched on.
    CKvHartVariableEnum();
    // Range checking as the base sets it.
    CKvHartVariableEnum(const char* name, std::int32_t type, std::int32_t count);
    CKvHartVariableEnum(const CKvHartVariableEnum& source);
    // Member by member; each object keeps its own storages.
    CKvHartVariableEnum& operator=(const CKvHartVariableEnum& source);
    // The base part as the CKvHartVariable assignment does, then the source's firmware pairs
    // and name pairs added again (so the value ends as the one of the source's last name pair).
    virtual CKvHartVariableEnum& operator=(const CKvHartVariableEnum* source);
    using CKvHartVariable::operator=;
    ~CKvHartVariableEnum() override;

    std::unique_ptr<CKvVariable> Clone() const override;

    // A name or a known value text is in range (for a single value; an array's text goes to
    // the checks as it is); anything else goes to the checker (range checks on) or the type's
    // limits.
    using CKvHartVariable::IsValueOutOfRange;
    bool IsValueOutOfRange(const char* text) const override;
    bool IsEnum() const override;
    // The name of the value (its number when it has none); arrays show their numbers.
    std::string AsString(const char* format) const override;
    std::string AsStringAt(std::int32_t index, const char* format) const override;
    // A name stores its value; a known value text is stored as it is; any other text must pass
    // the range checker (10006 "The value %s is invalid for variable %s" otherwise).
    using CKvHartVariable::Update;
    bool Update(const char* text) override;
    bool UpdateAt(std::int32_t index, const char* text) override;
    // A name compares as its value.
    using CKvHartVariable::operator==;
    using CKvHartVariable::operator!=;
    bool operator==(const char* text) const override;
    bool operator!=(const char* text) const override;

    // Range-checks value (10006), stores it, and records the pair under its canonical text. A
    // later pair with the same name or value replaces that list's earlier entry.
    void AddEnumValue(const char* name, const char* value);
    void AddFirmEnumValue(const char* firmwareName, const char* value);
    // AddFirmEnumValue then AddEnumValue for one value, which is checked and stored once: the
    // second check and store could only repeat the first.
    void AddFirmAndEnumValue(const char* firmwareName, const char* name, const char* value);
    // The label of a number, or the number's text when it has none.
    std::string GetEnumForValue(std::uint32_t value) const;
    // Appended in the order of their value texts.
    void GetEnumList(std::vector<std::string>& names) const;
    void GetEnumValueList(std::vector<std::string>& names, std::vector<std::string>& values) const;
    // Appended in firmware-name order.
    void GetFirmEnumValueList(std::vector<std::string>& firmwareNames,
                              std::vector<std::string>& values) const;
    // Distinct value texts.
    std::uint32_t GetNumberOfEnums() const;
    void ClearEnums();

    static bool GetValueAsString() { return s_valueAsString; }
    static void SetValueAsString(bool valueAsString) { s_valueAsString = valueAsString; }

private:
    // The value text a name stands for, or the text itself.
    std::string ValueTextOf(const char* text) const;
    // Steps shared by Update and UpdateAt: the text to store, or a 10006 raised for a text
    // that is neither a name nor a known value and that the checker refuses.
    std::string EntryText(const char* text, const std::int32_t* index) const;
    // The label of a canonical text, the text itself when s_valueAsString or unnamed.
    std::string LabelOf(const std::string& valueText) const;
    // Checked and stored: the canonical text of value.
    std::string StoreCanonical(const char* value);
    // The name pair of a stored value in both directions.
    void RecordName(const char* name, const std::string& canonical);

    static std::atomic<bool> s_valueAsString;

    std::map<std::string, std::string> m_names;      // name -> value text
    std::map<std::string, std::string> m_labels;     // value text -> name
    std::map<std::string, std::string> m_firmNames;  // firmware name -> value text
};
