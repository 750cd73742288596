#pragma once
// I/O Configure values every check passes, for the model's and the dialog's tests: switch 1 on
// a limit function, switch 2 on one without a value, the full signal range.

#include "positioner/IOConfigModel.h"

namespace kv::appkit::test {

inline IOConfigValues GoodIOConfigValues() {
    IOConfigValues v;
    v.editing = true;
    v.switches[0] = {kSwitchFunctionLowLimit, 12.5F, 1};
    v.switches[1] = {2, 0.0F, 0};
    v.lowSignal = 4.0F;
    v.highSignal = 20.0F;
    v.lrv = 0.0F;
    v.urv = 100.0F;
    return v;
}

}  // namespace kv::appkit::test
