#include "io/CHartIoLinkBase.h"

HRESULT CHartIoLinkBase::ConnectByTag(std::int16_t* /*error*/, std::int16_t* /*status*/,
                                      const std::string& /*deviceTag*/) {
    return E_NOTIMPL;
}

HRESULT CHartIoLinkBase::Connect(std::int16_t* /*error*/, std::int16_t* /*status*/) {
    return E_NOTIMPL;
}

void CHartIoLinkBase::SendCommand(int /*cmd*/, CmdCtrlBlock* /*block*/, int /*subcmd*/) {}
