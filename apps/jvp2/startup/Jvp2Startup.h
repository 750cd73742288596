#pragma once
// The start-up of Orlent JVP2: the shared start-up routine of the table-driven programs with the
// program's globals, bindings, table revisions, multiplexer mapping and title. The program talks
// to its device through the server's command tables alone; the Monitor page identifies the
// device once the sheet runs. UI thread only; one object per program run.

#include <memory>

#include "server/ProgramStartup.h"

class CHartConnection;

namespace kv::jvp2 {

inline constexpr char kInstanceName[] = "orlent-jvp2";

// The multiplexer connection of a type as this program maps them: the framework's factory with
// the SoftMux (type 5) on the MTL-AMS connection.
std::unique_ptr<CHartConnection> CreateJvp2MuxHandler(int muxType);

class Jvp2Startup : public kv::appkit::ProgramStartup {
public:
    Jvp2Startup();

protected:
    kv::appkit::ProgramStartState BeginRun() override;
    void CommandLineRead() override;
    kv::appkit::ServerOptions MakeServerOptions() const override;
    void ServerStarted(const kv::appkit::ServerStart& start) override;
};

}  // namespace kv::jvp2
