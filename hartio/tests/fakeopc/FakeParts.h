#pragma once
// What both stand-in servers share: reference-counted objects that count themselves, and the
// hex text of the byte arrays they record.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kv/platform/KvComPtr.h"
#include "kv/platform/KvVariant.h"

namespace kv::hartio::test {

// Counts the library's live objects, so the tests see every reference released.
template <class Interface>
class Counted : public KvRefCounted<Interface> {
public:
    explicit Counted(std::atomic<int>& live) : m_live(live) { ++m_live; }
    ~Counted() override { --m_live; }

private:
    std::atomic<int>& m_live;
};

// " 03 00" for a byte array; a value of another kind says so.
inline std::string HexText(const KvVariant& value) {
    if (value.Type() != (VT_ARRAY | VT_UI1)) {
        return " (no byte array)";
    }
    std::string text;
    for (std::uint8_t b : value.Array<std::uint8_t>()) {
        char part[4];
        std::snprintf(part, sizeof part, " %02X", b);
        text += part;
    }
    return text;
}

}  // namespace kv::hartio::test
