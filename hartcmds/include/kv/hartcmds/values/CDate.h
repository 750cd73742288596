#pragma once
// A HART date: three unsigned bytes (day, month, year - 1900), shown and read as text through
// CJVP2Util whatever format is asked for. Element access, VARIANTs and AsStringAt are those of
// the byte kind.

#include "kv/hartcmds/values/CUnsigned.h"

class CDate : public CUnsigned<unsigned char> {
public:
    static constexpr std::int32_t kDateBytes = 3;

    CDate();
    ~CDate() override;

    std::string AsString(const char* format) const override;
    // Stores what the text gives, valid date or not (the date checker judges the text), and
    // returns true.
    bool Update(const char* text) override;
};
