#pragma once
// The wait cursor while a piece of device work runs on the UI thread (the shared one).

#include "ui/WaitCursor.h"

namespace kv::jvp4000 {

using WaitCursor = kv::ui::WaitCursor;

}  // namespace kv::jvp4000
