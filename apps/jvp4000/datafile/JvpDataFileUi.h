#pragma once
// The device data files' hooks in the running program: the file dialogs over `parent` and the
// configuration written through the Configure page's fields. UI thread only.

#include "datafile/JvpDataFiles.h"

class QWidget;

namespace kv::jvp4000 {

JvpDataFileHooks JvpDataFileUiHooks(QWidget* parent);

}  // namespace kv::jvp4000
