#pragma once
// One command, sub-command or struct definition of a command map, with the operations on it.
// The record and its operations are one type: CHartCmdInfo is the name the operations go by.
//
// The sub-command map is shared between copies of a record, so that a loader may hand an
// existing command's sub-command map to a redefinition and either record may be dropped
// afterwards without the map going with it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHartCmdMap;

// Command flags (HC_*) and allowed modes (HC_ALLOWED_MODE_*).
constexpr std::uint32_t HC_WRITE_PROTECT = 1;
constexpr std::uint32_t HC_WRITE_COMMAND = 2;
constexpr std::uint32_t HC_READ_COMMAND = 4;
constexpr std::uint32_t HC_FACTORY_COMMAND = 8;
constexpr std::uint32_t HC_PROCESS_COMMAND = 16;
constexpr std::uint32_t HC_CONFIG_CHANGED = 32;
constexpr std::uint32_t HC_UNPUBLISHED_COMMAND = 64;
constexpr std::uint32_t HC_NOTIN_LOWCOST = 128;
constexpr std::uint32_t HC_COMMAND_COMMAND = 256;
constexpr std::uint32_t HC_NOFLAG = 512;

constexpr std::uint32_t HC_ALLOWED_MODE_FS = 1;
constexpr std::uint32_t HC_ALLOWED_MODE_MAN = 2;
constexpr std::uint32_t HC_ALLOWED_MODE_OOS = 4;
constexpr std::uint32_t HC_ALLOWED_MODE_NORMAL = 8;
constexpr std::uint32_t HC_ALLOWED_MODE_ALL = 0xFF;

struct HartCmdInfo_t {
    HartCmdInfo_t() = default;

    std::int32_t m_cmdNumber = 0;
    std::string m_cmdName;
    std::vector<std::string> m_rqstParamNames;
    std::vector<std::string> m_rspParamNames;
    std::shared_ptr<CHartCmdMap> m_subCmdMap;
    std::uint32_t m_cmdFlags = 0;
    std::uint32_t m_allowedModes = 0;
    std::string m_description;
    std::int32_t m_rqstMaxPacketLength = 0;
    std::int32_t m_rspMaxPacketLength = 0;
    bool m_paddingRequired = false;
    std::uint8_t m_rqstPaddingSize = 0;
    std::uint8_t m_rspPaddingSize = 0;

    // Flag texts join tokens with "|" or "+"; an unknown token raises CKvHartException 10019.
    static std::uint32_t CmdFlagsToBits(const std::string& text);
    // Tokens of the set bits 1 .. 512, ascending, joined by ", ".
    static std::string CmdFlagsToStr(std::uint32_t bits);
    static std::uint32_t ModeAllowedToBits(const std::string& text);
    // Bits 1, 2, 4, 8 as tokens, or as "Fail Safe", "Manual", "Setup", "Normal".
    static std::string ModeAllowedToStr(std::uint32_t bits, bool readable);

    bool HasSubCmds() const { return m_subCmdMap != nullptr; }
    CHartCmdMap* GetSubCmdMap() const { return m_subCmdMap.get(); }
    std::int32_t GetCmdNumber() const { return m_cmdNumber; }
    std::uint32_t GetAllowedFlags() const { return m_allowedModes; }
    void SetCmdDescription(const std::string& text) { m_description = text; }
    const std::string& GetCmdDescription() const { return m_description; }
    bool HasDescription() const { return !m_description.empty(); }
    bool IsFullyDefined() const;
    std::int32_t GetRqstMaxPacketLength() const { return m_rqstMaxPacketLength; }
    std::int32_t GetRspMaxPacketLength() const { return m_rspMaxPacketLength; }
    bool IsPaddingRequired() const { return m_paddingRequired; }
    std::uint8_t GetRqstPaddingSize() const { return m_rqstPaddingSize; }
    std::uint8_t GetRspPaddingSize() const { return m_rspPaddingSize; }
    bool IsFactoryCmd() const { return (m_cmdFlags & HC_FACTORY_COMMAND) != 0; }
    bool IsReadCmd() const { return (m_cmdFlags & HC_READ_COMMAND) != 0; }
    bool IsWriteCmd() const { return (m_cmdFlags & HC_WRITE_COMMAND) != 0; }
    bool IsCmdCmd() const { return (m_cmdFlags & HC_COMMAND_COMMAND) != 0; }
    // A write command that is not a factory command answers with its request.
    bool ExpectRspEqRqst() const { return IsWriteCmd() && !IsFactoryCmd(); }
    // The write-command name check; parent is -1 for a top-level command. Raises 10019.
    void CompareParamNames(std::int32_t parent) const;
};

using CHartCmdInfo = HartCmdInfo_t;
