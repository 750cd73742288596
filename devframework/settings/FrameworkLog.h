#pragma once
// The framework's lines go to the application's own log writer, which the application registers
// (ApplicationInfo::log). Without one, or when the writer's trace level drops the line, nothing
// is formatted or written. Safe from any thread.

#include "kv/hartcmds/support/CKvLogging.h"

namespace kv::devframework {

void FrameworkLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Whether FrameworkLog writes a line of this level: asked first where an argument costs work.
bool FrameworkLogs(int level);

}  // namespace kv::devframework
