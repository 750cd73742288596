#pragma once
// For the line tests of the procedure runs: a program's device links whose send first tells the
// test which command is about to go out (to script the simulated device's faults for it).

#include <functional>
#include <utility>

#include "kv/hartio/CmdCtrlBlock.h"
#include "setup/BoundStoreSetupDevice.h"

namespace kv::appkit::test {

// `links` with `beforeSend` called with each command ahead of the program's send; unchanged
// without one.
inline BoundStoreLinks WatchSends(BoundStoreLinks links, std::function<void(int)> beforeSend) {
    if (beforeSend) {
        links.send = [before = std::move(beforeSend), send = std::move(links.send)](
                         int command, CmdCtrlBlock& block) {
            before(command);
            send(command, block);
        };
    }
    return links;
}

}  // namespace kv::appkit::test
