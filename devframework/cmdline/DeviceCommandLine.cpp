#include "cmdline/DeviceCommandLine.h"

#include "cmdline/CAppCommandLineInfo.h"
#include "cmdline/CPrmCommandLineInfo.h"
#include "cmdline/LaunchParameters.h"

namespace kv::devframework {

void ParseDeviceCommandLine(std::span<const std::string> args, LaunchParameters& parameters,
                            PrmTexts& texts, bool offlineSwitchSetsState) {
    parameters = LaunchParameters{};
    CPrmCommandLineInfo prm(parameters, texts);
    ParseCommandLine(args, prm);
    if (texts.IsComplete()) {
        parameters.connectionState = ConnPrmPlugIn;
        return;
    }
    CAppCommandLineInfo launcher(parameters, offlineSwitchSetsState);
    // The parser starts out offline; a line without any state-setting switch must stay unset.
    parameters.connectionState = kNoConnectionState;
    ParseCommandLine(args, launcher);
}

}  // namespace kv::devframework
