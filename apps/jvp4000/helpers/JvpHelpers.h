#pragma once
// Small helpers the positioner's pages, console, report and dialogs share, now the framework's.
// Pure; any thread.

#include "helpers/PaddedText.h"
#include "helpers/TextTable.h"

namespace kv::jvp4000 {

using kv::devframework::CopyUpperPadded;
using kv::devframework::TableLine;

}  // namespace kv::jvp4000
