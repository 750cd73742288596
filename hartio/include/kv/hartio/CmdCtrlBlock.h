#pragma once
// The control block of one HART request. The caller owns it and hands it to the server by
// pointer; the server writes the outcome into it during that call only. The field order and
// widths are the layout every caller and the server agree on (the first word is the table of
// virtual functions). The device-application framework adds its operations to this one class.

#include <cstdint>

class CmdCtrlBlock {
public:
    CmdCtrlBlock() = default;
    CmdCtrlBlock(std::int32_t wait, std::int32_t showErrors)
        : m_Wait(wait), m_ShowErrors(showErrors) {}
    virtual ~CmdCtrlBlock() = default;

    CmdCtrlBlock(const CmdCtrlBlock&) = default;
    CmdCtrlBlock& operator=(const CmdCtrlBlock&) = default;

    // 1 answered (or answered offline), 0 not finished or device busy, -1..-13 host-side errors.
    std::int32_t m_Status = 0;
    // Low 16 bits: response code x 256 + device status; only they carry meaning.
    std::int32_t m_RspWord = 0;
    // Nonzero: wait up to 24000 ms for the server's command lock, else 50 ms.
    std::int32_t m_Wait = 0;
    // Nonzero: a failure of the table-driven command may show the failure box.
    std::int32_t m_ShowErrors = 0;
    // Command number of the last request handled with this block.
    std::int32_t m_Cmd = 0;
    // 0: table-driven request (packed from bound parameters); nonzero: a raw frame.
    std::int32_t m_InUse = 0;
    // True: the caller turns a failure into an exception (used by the calling program only).
    bool m_Throw = false;
};
