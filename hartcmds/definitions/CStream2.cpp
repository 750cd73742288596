/*
 * Turns a scrambled file into plain document bytes while summing them for a later check. Attach
 * resets the state, the first Read takes the stored check value off the front, and further calls
 * continue where the last one stopped. The two sums are comparable once the document has been read
 * to its end.
 */
#include "definitions/CStream2.h"

#include <istream>

#include "definitions/DefinitionErrors.h"
#include "definitions/KvxContainer.h"
#include "kv/hartcmds/support/CKvLogging.h"

CStream2::CStream2() = default;

CStream2::~CStream2() = default;

void CStream2::Attach(std::istream& file) {
    // Only the address is kept: the stream must outlive the reads.
    m_file = &file;
    m_storedSum = 0;
    m_sum = 0;
    m_headerPending = true;
}

HRESULT CStream2::Read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
    if (buffer == nullptr || bytesRead == nullptr) {
        return E_POINTER;
    }
    *bytesRead = 0;
    if (m_file == nullptr) {
        return E_UNEXPECTED;
    }
    if (m_headerPending) {
        unsigned char header[kv::hartcmds::kvx::kCheckValueSize] = {};
        m_file->read(reinterpret_cast<char*>(header), sizeof header);
        const auto got = static_cast<std::size_t>(m_file->gcount());
        for (std::size_t i = 0; i < got; ++i) {
            // Lowest byte first: 01 then 02 gives 0x0201. Bytes missing from a short file count as
            // zero.
            m_storedSum |= static_cast<std::uint32_t>(header[i]) << (8 * i);
        }
        m_headerPending = false;
        kv::hartcmds::DefinitionLog().Log(kLogInfo, "CStream2 read %d bytes",
                                          static_cast<int>(got));
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    m_file->read(reinterpret_cast<char*>(bytes), count);
    const auto got = static_cast<std::uint32_t>(m_file->gcount());
    *bytesRead = got;
    kv::hartcmds::DefinitionLog().Log(kLogInfo, "CStream2 read %d bytes", static_cast<int>(got));
    for (std::uint32_t i = 0; i < got; ++i) {
        bytes[i] = static_cast<unsigned char>(bytes[i] ^ kv::hartcmds::kvx::kMask);
        // The sum covers the unscrambled byte, so the mask has to come off first.
        m_sum = kv::hartcmds::kvx::AddToSum(m_sum, bytes[i]);
    }
    return S_OK;
}
