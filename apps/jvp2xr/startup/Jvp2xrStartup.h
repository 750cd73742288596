#pragma once
// The start-up of Orlent JVP II XR: the shared start-up routine of the table-driven programs
// with the program's globals, bindings, settings keys, retry counts and title. The program talks
// to its device through the server's command tables alone (no device object); the Monitor page
// identifies the device once the sheet runs. UI thread only; one object per program run.

#include "server/ProgramStartup.h"

namespace kv::jvp2xr {

inline constexpr char kInstanceName[] = "orlent-jvp2xr";
// The product section and folder of the program's remembered files.
inline constexpr char kProductSection[] = "DIR2XR";
inline constexpr char kProductFolder[] = "JVP2XR";
inline constexpr char kDataFolder[] = "Data";

class Jvp2xrStartup : public kv::appkit::ProgramStartup {
public:
    Jvp2xrStartup();

protected:
    kv::appkit::ProgramStartState BeginRun() override;
    kv::appkit::StartupSettingsKeys SettingsKeys() const override { return {true, true}; }
    void CommandLineRead() override;
    kv::appkit::ServerOptions MakeServerOptions() const override;
    void ServerStarted(const kv::appkit::ServerStart& start) override;
};

}  // namespace kv::jvp2xr
