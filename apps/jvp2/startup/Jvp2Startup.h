#pragma once
// The start-up of Orlent JVP2, in its fixed order: settings, command line, single instance, the
// HART I/O server with the program's bindings, the line settings, the master role and the
// transport that the connection state names, then the main sheet. The program talks to its
// device through the server's command tables alone; the Monitor page identifies the device once
// the sheet runs. Every failure before the sheet is told to the user once and ends the program
// without a window. UI thread only; one object per program run.

#include <memory>
#include <span>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"
#include "server/HartServerSetup.h"

class CHartConnection;

namespace kv::platform {
class SingleInstance;
}

namespace kv::jvp2 {

inline constexpr char kAlreadyRunning[] = "Already running";
inline constexpr char kInstanceName[] = "orlent-jvp2";

// The multiplexer connection of a type as this program maps them: the framework's factory with
// the SoftMux (type 5) on the MTL-AMS connection.
std::unique_ptr<CHartConnection> CreateJvp2MuxHandler(int muxType);

class Jvp2Startup {
public:
    Jvp2Startup();
    virtual ~Jvp2Startup();
    Jvp2Startup(const Jvp2Startup&) = delete;
    Jvp2Startup& operator=(const Jvp2Startup&) = delete;

    // Runs the start-up and, when it succeeds, the sheet. `args` starts with the program's name.
    // Returns 0 once the sheet ran, 1 when the start-up ended early.
    int Run(std::span<const std::string> args);

protected:
    virtual KvComPtr<IKVHartIO> CreateServer();
    // The main sheet, run modally; the server and its transport are ready.
    virtual void RunSheet() = 0;

private:
    kv::appkit::ServerOptions MakeServerOptions() const;
    bool StartServer(IKVHartIO& server);
    void ShowError(const std::string& text);

    // Held for the program's run: tells later instances that this one runs.
    std::unique_ptr<kv::platform::SingleInstance> m_instance;
};

}  // namespace kv::jvp2
