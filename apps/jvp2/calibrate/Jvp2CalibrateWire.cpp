/*
 * Wraps the server's table commands and command 128 reads so that a caller gets a plain yes or no,
 * with a fresh control block for each call.
 */
#include "calibrate/Jvp2CalibrateWire.h"

#include "hart/TableCommand.h"
#include "hart/WaitWithMessages.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::jvp2 {

bool calwire::SendTaken(int command, bool errorBox) {
    CmdCtrlBlock block(1, errorBox ? 1 : 0);
    kv::appkit::SendTableCommand(command, block);
    return block.IsResponseOk();
}

bool calwire::ReadBlockParameter(int parameter) {
    CmdCtrlBlock block(1, 1);
    // A failed server call throws, while a refusal by the device just returns false.
    KvThrowIfFailed(kv::appkit::RequireServer().HartCmd128(kReadBlock, parameter, &block),
                    "HartCmd128");
    return block.IsResponseOk();
}

void calwire::Wait(std::chrono::milliseconds time) {
    kv::appkit::WaitWithMessages(static_cast<int>(time.count()));
}

}  // namespace kv::jvp2
