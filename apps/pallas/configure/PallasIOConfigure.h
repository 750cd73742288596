#pragma once
// The Configure page's "Configure I/O": the shared I/O Configure dialog on copies of the legacy
// fields, with the adapter's option bits (elements 0 and 1 of the device variable
// "OptionConfig", the bound "OptionConfig" and "ConfigFlags1"), its switch range and no F1 help.
// UI thread only.

#include <optional>

#include "configure/LegacyFields.h"
#include "positioner/IOConfigModel.h"

class QWidget;

namespace kv::pallas {

kv::appkit::IOOptionBits PallasIOOptionBits();
kv::appkit::IOConfigValues ToIOConfigValues(const LegacyIOCopies& copies);
// The dialog's values as copies; an input switch flag whose on/off state the dialog kept keeps
// its own value.
LegacyIOCopies FromIOConfigValues(const kv::appkit::IOConfigValues& values,
                                  const LegacyIOCopies& opened);
// Runs the dialog modally over `parent`; the edited copies after OK.
std::optional<LegacyIOCopies> OpenPallasIOConfigure(const LegacyIOCopies& copies, QWidget* parent);
// Makes the fields' Configure I/O open the dialog over `parent`.
void ConnectIOConfigure(LegacyFields& fields, QWidget* parent);

}  // namespace kv::pallas
