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
    g.frameworkGlobals = {};
    g.boundValues = {};
    g.parameters.Clear();
    g.muxRecord.Clear();
}

std::string ConnectionText(std::int32_t connectionState) {
    namespace df = kv::devframework;
    switch (connectionState) {
        case df::ConnAmsSnapOn:
            return " AMS Snap-on ";
        case df::ConnPrmPlugIn:
            return " PRM PLUG-IN Orlent ";
        case df::ConnModem:
        case df::ConnMux:
        case df::ConnHartServer:
        case df::ConnWirelessGateway:
            return {};
        default:
            return "Offline  ";
    }
}

std::string TitleBase(const std::string& deviceName) {
    return "Orlent " + deviceName + " - ";
}

}  // namespace kv::pallas
