#pragma once
// The start-up of Orlent JVP, in its fixed order: the settings file, the HART I/O server with the
// device-200 tables and the program's bindings, the [HART] timings, the titles, the
// multiple-instance permission, the command line, the single-instance check, the master role and
// the transport that the connection state names, then the main sheet. The Monitor page
// identifies the device once the sheet runs. Every failure before the sheet is told to the user
// once and ends the program without a window. UI thread only; one object per program run.

#include <memory>
#include <span>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"

namespace kv::platform {
class SingleInstance;
}

namespace kv::appkit {
struct ServerOptions;
}

namespace kv::jvp {

inline constexpr char kInstanceName[] = "orlent-jvp";
inline constexpr char kNoServer[] = "The HART I/O server could not be created.";
// The product section of the settings file and the product's folders.
inline constexpr char kProductSection[] = "JVP";
inline constexpr char kProductFolder[] = "JVP";
inline constexpr char kDataFolder[] = "Data";

class Jvp1Startup {
public:
    Jvp1Startup();
    virtual ~Jvp1Startup();
    Jvp1Startup(const Jvp1Startup&) = delete;
    Jvp1Startup& operator=(const Jvp1Startup&) = delete;

    // Runs the start-up and, when it succeeds, the sheet. `args` starts with the program's name.
    // Returns 0 once the sheet ran (or was given up), 1 when the start ended early.
    int Run(std::span<const std::string> args);

    // The server options of the program's start-up (device code, bindings, texts, retries).
    static kv::appkit::ServerOptions ServerOptions();

protected:
    virtual KvComPtr<IKVHartIO> CreateServer();
    // The main sheet, run modally; the server and its transport are ready.
    virtual void RunSheet() = 0;

private:
    bool PrepareServer(IKVHartIO& server, const kv::appkit::ServerOptions& options);
    bool RefusedAsSecondInstance();
    bool OpenConnection(IKVHartIO& server, const kv::appkit::ServerOptions& options);
    void ShowError(const std::string& text);

    // Held for the program's run: tells later instances that this one runs.
    std::unique_ptr<kv::platform::SingleInstance> m_instance;
};

}  // namespace kv::jvp
