#pragma once
// The text of an H_ASCII variable: the elements are the bytes of one UTF-8 text, the count is
// its length, and a zero byte always follows it. The format "trimr" is a mark, not a format:
// trailing blanks and tabs are removed from texts stored and shown. A text longer than the
// capacity is cut to it (never inside a UTF-8 character).

#include "kv/hartcmds/values/CTVarValue.h"

class CAscii : public CTVarValue<char> {
public:
    explicit CAscii(std::int32_t capacity);
    ~CAscii() override;

    std::string AsString(const char* format) const override;
    // The index is ignored: the text is one value.
    std::string AsStringAt(std::int32_t index, const char* format) const override;
    bool Update(const char* text) override;
    // Does nothing: single characters of a text are not set from text.
    bool UpdateAt(std::int32_t index, const char* text) override;
    // Blanks, or zero bytes when the variable is not sent as packed ASCII.
    void AutoFillToEnd() override;
    bool Equals(const CVarValue& other) const override;
    // element is a zero-terminated text.
    bool Equals(const void* element) const override;
    void SetValue(const void* element) override;
    bool IsLessAt(const CVarValue& other, std::int32_t index) const override;
    bool IsGreaterAt(const CVarValue& other, std::int32_t index) const override;
    void Assign(const CVarValue& other) override;
    // The VARIANT's text (another kind is converted to text first), cut to the capacity.
    void SetFromVariant(const KvVariant* values, std::int32_t n) override;
    // Always one VT_BSTR with the whole text; returns 1.
    std::int32_t GetVariant(KvVariant* out, std::int32_t n) const override;

protected:
    void FillToEnd() override;

private:
    std::string StoredText() const;
    bool IsTrimR() const;
    // Cuts text to the capacity and stores it with its terminator; true when it differs.
    bool Store(std::string text);
};
