#pragma once
// The start-up of Orlent GLMX, in its fixed order: settings file and product folders, command
// line, the HART I/O server with device code 100 and the program's 136 bindings, the [HART]
// timings, the single-instance check (not for the HART server's connections), the master role and
// the transport that the connection state names, then the main sheet. The device is identified
// by the Monitor page once the sheet runs. Every failure before the sheet is told to the user
// once and ends the program without a window. UI thread only; one object per program run.

#include <memory>
#include <span>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"
#include "server/HartServerSetup.h"

namespace kv::platform {
class SingleInstance;
}

namespace kv::glmx {

inline constexpr char kInstanceName[] = "orlent-glmx";
// The product section and folders of the program's remembered files.
inline constexpr char kProductSection[] = "DIR_GLMX";
inline constexpr char kProductFolder[] = "GLMX";
inline constexpr char kDataFolder[] = "Data";
inline constexpr char kNoServerText[] = "The HART I/O server could not be created.";

// The server set-up of the program: device code 100 with revisions 0, the 136 bindings, the
// timings alone, the multiplexer's bindings and no retry count of its own, the gateway's 50.
kv::appkit::ServerOptions GlmxServerOptions();

class GlmxStartup {
public:
    GlmxStartup();
    virtual ~GlmxStartup();
    GlmxStartup(const GlmxStartup&) = delete;
    GlmxStartup& operator=(const GlmxStartup&) = delete;

    // Runs the start-up and, when it succeeds, the sheet. `args` starts with the program's name.
    // Returns 0 once the sheet ran (or an offline start loaded nothing), 1 when it ended early.
    int Run(std::span<const std::string> args);

protected:
    virtual KvComPtr<IKVHartIO> CreateServer();
    // The main sheet, run modally; the server and its transport are ready.
    virtual void RunSheet() = 0;

private:
    bool AnotherInstanceRuns();
    bool OpenConnection(IKVHartIO& server, const kv::appkit::ServerOptions& options);
    void ShowError(const std::string& text);

    // Held for the program's run: tells later instances that this one runs.
    std::unique_ptr<kv::platform::SingleInstance> m_instance;
};

// The command line into Glmx().launch: the launcher's switches, lower-case letters only, the
// last switch that sets the state winning; -1 (offline) without one.
void ParseGlmxCommandLine(std::span<const std::string> args);

}  // namespace kv::glmx
