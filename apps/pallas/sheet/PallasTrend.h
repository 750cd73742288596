#pragma once
// Orlent Pallas's trend: the adapter's loop current ("Signal") and direct power voltage ("SV")
// drawn and on at start, the signal setpoint the command post-processing keeps (hidden), and two
// pressure channels without a source (hidden; the fifth is filed only). The Overview feeds it
// after each poll.

#include "trend/TrendSetup.h"

namespace kv::pallas {

kv::appkit::TrendSetup PallasTrendSetup();

}  // namespace kv::pallas
