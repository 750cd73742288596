#pragma once
// The Firmware Information dialog's shell under the name the PALLAS family's dialogs derive from.

#include "dialogs/FirmwareFieldsDialog.h"

namespace kv::pallas {

using FirmwareFieldRow = kv::appkit::FirmwareFieldRow;

class FirmwareInfoDialog : public kv::appkit::FirmwareFieldsDialog {
protected:
    using FirmwareFieldsDialog::FirmwareFieldsDialog;
};

}  // namespace kv::pallas
