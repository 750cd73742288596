#pragma once
// The link over the program's HART I/O server (ProcessHartIO): builds each request from the
// device object's current command map, sends it as a byte packet and unpacks a usable reply
// into the device variables. The outcome of a request travels in the caller's control block;
// a failed server call (negative HRESULT, or no server set) is thrown as KvComError, and the
// builder's and unpacker's exceptions pass through.

#include "io/CHartIoLinkBase.h"

class CHartIoLink : public CHartIoLinkBase {
public:
    CHartIoLink() = default;
    ~CHartIoLink() override;

    void CancelCurrentCommand() override;
    HRESULT ConnectByTag(std::int16_t* error, std::int16_t* status,
                         const std::string& deviceTag) override;
    HRESULT Connect(std::int16_t* error, std::int16_t* status) override;
    void SendCommand(int cmd, CmdCtrlBlock* block, int subcmd) override;

private:
    // After a connect call: logs a failure, or reads the identity from the command-0 reply.
    HRESULT FinishConnect(HRESULT result, std::int16_t error, std::int16_t status,
                          const char* what);
    void ReadIdentity();
};
