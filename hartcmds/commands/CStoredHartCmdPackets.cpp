/*
 * Keeps command packets with their names, parent command numbers and canned command pointers in
 * four parallel vectors. One index addresses the same entry in all four, so AddPacket appends to
 * each and ClearStoredCmds empties each. The getters pass their index through CheckedIndex.
 */
#include "kv/hartcmds/commands/CStoredHartCmdPackets.h"

#include "kv/hartcmds/support/CKvHartRspOvrException.h"

CStoredHartCmdPackets::~CStoredHartCmdPackets() = default;

void CStoredHartCmdPackets::AddPacket(const std::string& name, const KvVariant& packet,
                                      std::int32_t parentCmd, HartCannedCmdInfo_t* cannedCmd) {
    m_packets.push_back(packet);  // a deep copy: the array is held by value
    m_names.push_back(name);
    m_parentCmds.push_back(parentCmd);
    m_cannedCmds.push_back(cannedCmd);
}

// The sign is tested before the cast, since -1 would turn into a huge unsigned value. m_names
// stands for the length of all four vectors.
std::size_t CStoredHartCmdPackets::CheckedIndex(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_names.size()) {
        throw CKvHartRspOvrException();
    }
    return static_cast<std::size_t>(index);
}

const KvVariant* CStoredHartCmdPackets::GetPacketAt(std::int32_t index) const {
    return &m_packets[CheckedIndex(index)];
}

std::int32_t CStoredHartCmdPackets::GetParentCmdAt(std::int32_t index) const {
    return m_parentCmds[CheckedIndex(index)];
}

bool CStoredHartCmdPackets::IsCmdNestedAt(std::int32_t index) const {
    return GetParentCmdAt(index) >= 0;
}

HartCannedCmdInfo_t* CStoredHartCmdPackets::GetCannedCmdAt(std::int32_t index) const {
    return m_cannedCmds[CheckedIndex(index)];
}

void CStoredHartCmdPackets::ClearStoredCmds() {
    m_packets.clear();
    m_names.clear();
    m_parentCmds.clear();
    m_cannedCmds.clear();
}
