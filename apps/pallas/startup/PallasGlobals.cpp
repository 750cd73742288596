/*
 * Holds one process-wide PallasGlobals, built on the first call to Pallas() and handed out by
 * reference afterwards. ResetPallas works on that same object, so references obtained earlier stay
 * valid.
 */
#include "startup/PallasGlobals.h"

namespace kv::pallas {

namespace {

constexpr char kStartDeviceName[] = "Pallas";

}  // namespace

PallasGlobals::PallasGlobals()
    : deviceName(kStartDeviceName),
      titleBase(TitleBase(kStartDeviceName)),
      parameters(kv::appkit::Device202Parameters()),
      muxRecord(kv::appkit::MuxRecordOwnParameters()) {}

PallasGlobals& Pallas() {
    static PallasGlobals globals;
    return globals;
}

void ResetPallas() {
    PallasGlobals& g = Pallas();
    g.launch = {};
    g.prm = {};
    g.settings = {};
    g.offlineMode = 0;
    g.deviceName = kStartDeviceName;
    g.titleBase = TitleBase(kStartDeviceName);
    g.sheetTitle.clear();
    g.startAbandoned = false;
    g.dataFileDeviceStatus = 0;
    g.languageChoice = 0;
    g.frameworkGlobals = {};
    g.boundValues = {};
    // The two stores are cleared in place, not replaced like the plain values above.
    g.parameters.Clear();
    g.muxRecord.Clear();
}

}  // namespace kv::pallas
