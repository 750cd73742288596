#pragma once
// The start-up's keys of the settings file, shared with the other device programs.

#include "server/StartupSettings.h"

namespace kv::pallas {

using kv::appkit::kDefaultMaxChange;
using kv::appkit::ReadStartupSettings;
using kv::appkit::StartupSettings;

}  // namespace kv::pallas
