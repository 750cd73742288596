#pragma once
// The control block of one HART request. The caller owns it and hands it to the server by
// pointer; the server writes the outcome into it during that call only. The field order and
// widths are the layout every caller and the server agree on (the first word is the table of
// virtual functions). One thread uses a block at a time; the block takes no lock.

#include <cstdint>

class CmdCtrlBlock {
public:
    CmdCtrlBlock() = default;
    CmdCtrlBlock(std::int32_t wait, std::int32_t showErrors)
        : m_Wait(wait), m_ShowErrors(showErrors) {}
    CmdCtrlBlock(bool throwOnError, std::int32_t wait, std::int32_t showErrors)
        : m_Wait(wait), m_ShowErrors(showErrors), m_Throw(throwOnError) {}
    virtual ~CmdCtrlBlock() = default;

    CmdCtrlBlock(const CmdCtrlBlock&) = default;
    CmdCtrlBlock& operator=(const CmdCtrlBlock&) = default;

    // The device answered (status 1) with response code 0 or a warning code; the same set of
    // codes on which the server stops retrying.
    bool IsResponseOk() const;
    bool IsTimeout() const;
    // Status 1 and a response code of exactly 0 (warnings do not count).
    bool IsCommOk() const;
    void SetThrowOnError(bool throwOnError) { m_Throw = throwOnError; }

    // Explains an outcome: status taken as 16-bit signed, the word's low 16 bits. The text is a
    // constant that lives as long as the program.
    static const char* GetStatusText(int status, int rspWord, int cmd);

    // 1 answered (or answered offline), 0 not finished or device busy, -1..-13 host-side errors.
    std::int32_t m_Status = 0;
    // Low 16 bits: response code x 256 + device status; only they carry meaning.
    std::int32_t m_RspWord = 0;
    // Nonzero: wait up to 24000 ms for the server's command lock, else 50 ms.
    std::int32_t m_Wait = 0;
    // Nonzero: a failure of this request is shown to the user once.
    std::int32_t m_ShowErrors = 0;
    // Command number of the last request handled with this block.
    std::int32_t m_Cmd = 0;
    // Set by the device object's send; cleared by the server's table-driven command, whose IO
    // loop takes a block with it set as carrying a raw frame.
    std::int32_t m_InUse = 0;
    // True: the caller turns a failure into an exception (used by the calling program only).
    bool m_Throw = false;
};

// Explains the two status bytes of a reply (low 16 bits of rspWord); a constant text.
const char* GetResponseCodeText(int rspWord, int cmd);
