#pragma once
// The Firmware Information dialog's shell under the names the PALLAS family uses.

#include "dialogs/FirmwareFieldsDialog.h"

namespace kv::pallas {

using FirmwareFieldRow = kv::appkit::FirmwareFieldRow;
using FirmwareInfoDialog = kv::appkit::FirmwareFieldsDialog;

}  // namespace kv::pallas
