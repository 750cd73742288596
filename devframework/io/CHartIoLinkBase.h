#pragma once
// The device object's transport: connects to the device (HART command 0), keeps the identity
// that reply carried, and carries one HART request at a time. When offline it answers requests
// itself and sends nothing.
//
// The identity fields are valid after the first successful connect and keep their values when a
// later connect fails; the device object reads them directly and calls Connect under its own
// lock. Requests may come from any thread: nothing of a request is kept here.

#include <atomic>
#include <cstdint>
#include <string>

#include "kv/platform/HResult.h"

class CmdCtrlBlock;

class CHartIoLinkBase {
public:
    CHartIoLinkBase() = default;
    virtual ~CHartIoLinkBase() = default;
    CHartIoLinkBase(const CHartIoLinkBase&) = delete;
    CHartIoLinkBase& operator=(const CHartIoLinkBase&) = delete;

    virtual void CancelCurrentCommand() {}
    virtual HRESULT ConnectByTag(std::int16_t* error, std::int16_t* status,
                                 const std::string& deviceTag);
    virtual HRESULT Connect(std::int16_t* error, std::int16_t* status);
    // subcmd -1: no sub-command.
    virtual void SendCommand(int cmd, CmdCtrlBlock* block, int subcmd);

    void SetOffline(bool offline) { m_Offline = offline; }
    bool IsOffline() const { return m_Offline; }

    // Read by SendCommand on any thread while the UI thread may switch it.
    std::atomic<bool> m_Offline{false};
    std::uint8_t m_MfgID = 0;
    std::uint8_t m_DeviceType = 0;
    std::uint8_t m_Preambles = 0;
    std::uint8_t m_CmdRev = 0;
    std::uint8_t m_TxRev = 0;
    std::uint8_t m_SWRev = 0;
    // Hardware revision and physical signalling code, as received.
    std::uint8_t m_HWRev = 0;
    std::uint8_t m_Flags = 0;
    // 24-bit device id; the upper 8 bits are always zero.
    std::uint32_t m_DeviceID = 0;
};
