#pragma once
// The help topics the program's dialogs open on F1, and the Change Mode options that carry
// its topic. UI thread only.

#include "dialogs/CChangeModeDlg.h"

namespace kv::jvp4000 {

inline constexpr int kChangeModeHelp = 43;
inline constexpr int kIoConfigureHelp = 4;
inline constexpr int kPidValuesHelp = 24;
inline constexpr int kDiagnosticGraphHelp = 43;
inline constexpr int kSetupProgressHelp = 43;

// Change Mode with the program's topic, opened in the program's help pages.
kv::appkit::ChangeModeOptions JvpChangeModeOptions();

}  // namespace kv::jvp4000
