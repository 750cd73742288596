#pragma once
// Orlent Pallas's memory backup (the Overview's command 32840, offered in no menu): the hardware revision the
// header stores, the question and the reset for firmware that needs the guard value, and the
// progress dialog around the backup. The server's table of device code 202 serves the memory
// commands, so the backup selects it and binds the program's parameters first and selects the
// adapter's own table again afterwards. UI thread only.

#include <functional>

#include "report/FileChoice.h"

namespace kv::appkit {
class NvmProgressModel;
}

namespace kv::pallas {

inline constexpr char kNvmResetQuestion[] =
    "The backup process requires the device to be reset\r\nafter NVM data is backed up.\r\n\r\n"
    "Do you want to continue?\r\n";

struct NvmBackupHooks {
    kv::appkit::FileChooser chooser = [](const kv::appkit::FileChoice&) {
        return std::optional<std::string>();
    };
    // Runs the progress dialog over the model: IDOK once the backup ran, else IDCANCEL.
    std::function<int(kv::appkit::NvmProgressModel&)> runDialog;
};

void OnBackupNvm(const NvmBackupHooks& hooks);

}  // namespace kv::pallas
