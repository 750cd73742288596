#pragma once
// Request packets a program keeps for later: each entry holds a name, its own copy of the
// packet (element 0 the data count, then the data), the parent command of a sub-command packet
// (negative for a top-level one) and the canned command it was built for (not owned). Entries
// keep their order; names need not be unique. An index at or beyond the count throws
// CKvHartRspOvrException. To restore an entry, pass it to CHartDataBuilder::UnpackRqstPacketFor.

#include <cstdint>
#include <string>
#include <vector>

#include "kv/platform/KvVariant.h"

struct HartCannedCmdInfo_t;

class CStoredHartCmdPackets {
public:
    CStoredHartCmdPackets() = default;
    CStoredHartCmdPackets(const CStoredHartCmdPackets&) = default;
    CStoredHartCmdPackets& operator=(const CStoredHartCmdPackets&) = default;
    virtual ~CStoredHartCmdPackets();

    void AddPacket(const std::string& name, const KvVariant& packet, std::int32_t parentCmd,
                   HartCannedCmdInfo_t* cannedCmd);
    const std::vector<std::string>& GetListOfPackets() const { return m_names; }
    const KvVariant* GetPacketAt(std::int32_t index) const;
    std::int32_t GetParentCmdAt(std::int32_t index) const;
    bool IsCmdNestedAt(std::int32_t index) const;
    HartCannedCmdInfo_t* GetCannedCmdAt(std::int32_t index) const;
    void ClearStoredCmds();

private:
    std::size_t CheckedIndex(std::int32_t index) const;

    std::vector<KvVariant> m_packets;
    std::vector<std::string> m_names;
    std::vector<std::int32_t> m_parentCmds;
    std::vector<HartCannedCmdInfo_t*> m_cannedCmds;
};
