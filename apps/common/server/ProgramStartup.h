#pragma once
// The start-up routine of the table-driven device programs, in its fixed order: the program's
// registration with the framework, the settings, the command line, the single instance, the HART
// I/O server with the program's bindings, the line settings, the master role and the transport
// that the connection state names, then the main sheet. A program supplies what differs through
// the hooks (its globals, server options and title); every failure before the sheet is told to
// the user once and ends the program without a window. UI thread only; one object per program
// run.

#include <memory>
#include <span>
#include <string>

#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComPtr.h"
#include "server/HartServerSetup.h"
#include "server/StartupSettings.h"

namespace kv::devframework {
struct LaunchParameters;
struct PrmTexts;
struct ApplicationGlobals;
}  // namespace kv::devframework

namespace kv::platform {
class SingleInstance;
}

namespace kv::appkit {

// What a program that finds another instance of itself running says: which program, and that
// it is already open.
std::string AlreadyRunningText(const std::string& programTitle);
// The name of a program's single-instance lock: one for each display, so that the same user's
// session on another display is not refused.
std::string InstanceLockName(const std::string& programName);

// The framework's view of an opened connection: the launch's connection state and multiplexer
// type, and whether the program works offline.
void NoteServerStart(kv::devframework::ApplicationGlobals& globals,
                     const kv::devframework::LaunchParameters& launch, const ServerStart& start);

// Where the program keeps what the start-up learns.
struct ProgramStartState {
    kv::devframework::LaunchParameters& launch;
    kv::devframework::PrmTexts& prm;
    StartupSettings& settings;
    kv::devframework::ApplicationGlobals& frameworkGlobals;
};

class ProgramStartup {
public:
    virtual ~ProgramStartup();
    ProgramStartup(const ProgramStartup&) = delete;
    ProgramStartup& operator=(const ProgramStartup&) = delete;

    // Runs the start-up and, when it succeeds, the sheet. `args` starts with the program's name.
    // Returns 0 once the sheet ran, 1 when the start-up ended early.
    int Run(std::span<const std::string> args);

protected:
    // `instanceName` names the single-instance lock; `programTitle` captions the error boxes.
    ProgramStartup(std::string instanceName, std::string programTitle);

    // Resets the program's globals and registers it with the framework (product section,
    // folders, settings file); returns where the start-up keeps what it learns.
    virtual ProgramStartState BeginRun() = 0;
    // The program's own keys of the settings file.
    virtual StartupSettingsKeys SettingsKeys() const { return {false, false}; }
    // The command line is read; the program adjusts what it learnt (bound address, ...).
    virtual void CommandLineRead() {}
    virtual ServerOptions MakeServerOptions() const = 0;
    // The transport is open, or the program works offline: the program's globals and title.
    virtual void ServerStarted(const ServerStart& start) = 0;
    virtual KvComPtr<IKVHartIO> CreateServer();
    // The main sheet, run modally; the server and its transport are ready.
    virtual void RunSheet() = 0;

    void ShowError(const std::string& text) const;

private:
    bool RefusedAsSecondInstance(const ProgramStartState& state);

    std::string m_instanceName;
    std::string m_programTitle;
    // Held for the program's run: tells later instances that this one runs.
    std::unique_ptr<kv::platform::SingleInstance> m_instance;
};

}  // namespace kv::appkit
