/*
 * Serves the diagnostics' variable access by looking each name up again on every call, so no
 * variable pointer is kept between calls. Reads go from the variable to plain bytes, a double or
 * text, and writes go back through formatted text. Send runs a command to its end and can then use
 * Bytes to fetch what the reply left.
 */
#include "diagnostics/HartDiagDevice.h"

#include <algorithm>

#include "device/CHartDevice.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "workers/HartCmdPasses.h"

namespace kv::appkit {

namespace {

constexpr int kHartSignatureRead = 192;

CKvHartVariable* Find(const char* name) {
    return kv::devframework::FindDeviceVariable(name, false);
}

}  // namespace

std::vector<std::uint8_t> HartDiagDevice::Bytes(const char* name) {
    const CKvHartVariable* variable = Find(name);
    std::vector<std::uint8_t> bytes;
    if (variable == nullptr) {
        return bytes;
    }
    const std::int32_t count = std::max(variable->ActualCount(), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t value = 0;
        // The value starts at 0 for every element and is pushed whatever the read does, so the
        // result has one byte per element.
        variable->ValueAt(value, i);
        bytes.push_back(value);
    }
    return bytes;
}

double HartDiagDevice::Number(const char* name) {
    const CKvHartVariable* variable = Find(name);
    // Going through float limits the result to single precision: 0.1 comes back as about
    // 0.100000001.
    return variable != nullptr ? static_cast<double>(static_cast<float>(*variable)) : 0.0;
}

std::string HartDiagDevice::Text(const char* name) {
    const CKvHartVariable* variable = Find(name);
    return variable != nullptr ? variable->AsString(nullptr) : std::string();
}

void HartDiagDevice::SetNumber(const char* name, double value) {
    if (CKvHartVariable* variable = Find(name); variable != nullptr) {
        // Nine significant digits are enough to carry any float through text unchanged.
        variable->UpdateAt(0, kv::hartcmds::StringPrintf("%.9g", value).c_str());
        variable->SetInitialized(true);
    }
}

int HartDiagDevice::Send(int command) {
    CmdCtrlBlock block(false, 1, 1);
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block);
    if (command == kHartSignatureRead && block.m_Status == 1) {
        const std::vector<std::uint8_t> bytes = Bytes("Signature Data");
        SignatureBytes& signature = Diagnostics().context.signatureIn;
        // Zeroing first keeps bytes of an earlier signature from showing behind a shorter reply; a
        // longer one is cut to the buffer's size.
        signature.fill(0);
        std::copy_n(bytes.begin(), std::min(bytes.size(), signature.size()), signature.begin());
    }
    return block.m_Status;
}

}  // namespace kv::appkit
