#include "kv/hartcmds/values/CDate.h"

#include "kv/hartcmds/support/CMutexLock.h"
#include "kv/hartcmds/values/CJVP2Util.h"

CDate::CDate() : CUnsigned<unsigned char>(kDateBytes) {}

CDate::~CDate() = default;

// The buffer always holds the three bytes, even after a Resize down: shrinking keeps it.
std::string CDate::AsString(const char*) const {
    CMutexLock lock(m_Mutex);
    return CJVP2Util::FormatHartDate(Elements()[0], Elements()[1], Elements()[2]);
}

bool CDate::Update(const char* text) {
    CMutexLock lock(m_Mutex);
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;
    CJVP2Util::ParseHartDate(day, month, year, text);
    Elements()[0] = day;
    Elements()[1] = month;
    Elements()[2] = year;
    m_count = std::min(kDateBytes, m_capacity);
    return true;
}
