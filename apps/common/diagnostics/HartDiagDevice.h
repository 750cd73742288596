#pragma once
// The diagnostics' device over the application's device object: variables by name in its
// current variable map (a missing variable reads as nothing and takes no value), commands sent
// on the calling thread with the wait and show-error flags set. After a completed command 192
// the 18 bytes of its reply variable "Signature Data" are copied into the bound "SignatureIn"
// buffer of the diagnostics context. UI thread only.

#include "diagnostics/DiagDevice.h"

namespace kv::appkit {

class HartDiagDevice : public DiagDevice {
public:
    std::vector<std::uint8_t> Bytes(const char* name) override;
    double Number(const char* name) override;
    std::string Text(const char* name) override;
    void SetNumber(const char* name, double value) override;
    int Send(int command) override;
};

}  // namespace kv::appkit
