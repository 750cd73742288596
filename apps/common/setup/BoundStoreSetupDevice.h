#pragma once
// The table-driven programs' bound variables and commands as the procedure runner's tasks use
// them: each command through the program's send routine with a control block that waits and
// shows its errors (the quiet sends show none), the variables by parameter name with the width
// the server's table gives them (one byte unsigned, two bytes signed, four bytes a float;
// "Damping" and "DeadZone" are the framework's fields), texts cut to their fields. A name the
// program does not bind reads as 0 and takes nothing. UI thread only; a failed server call
// throws KvComError.

#include <functional>

#include "setup/SetupMeasurements.h"

class CmdCtrlBlock;

namespace kv::devframework {
struct BoundDeviceValues;
}

namespace kv::appkit {

class BoundParameterStore;

struct BoundStoreLinks {
    BoundParameterStore* store = nullptr;
    kv::devframework::BoundDeviceValues* values = nullptr;
    // The program's send of a table command with `block`.
    std::function<void(int command, CmdCtrlBlock& block)> send;
    // The program's conversion between bound variables and shown values around a command.
    std::function<void(int command)> postProcess;
};

class BoundStoreSetupDevice : public SetupDevice {
public:
    explicit BoundStoreSetupDevice(BoundStoreLinks links) : m_links(std::move(links)) {}

    int Send(int command, int subCommand = -1) override;
    int SendQuiet(int command, int subCommand = -1) override;
    int SendCanned(const char* name) override;
    double Get(const char* name) override;
    void Set(const char* name, double value) override;
    void Forget(const char* name) override;
    std::string GetText(const char* name) override;
    void SetText(const char* name, const std::string& text) override;
    std::optional<double> GetAt(const char* name, int index) override;
    void PostProcess(int command) override;
    void Pause(std::chrono::milliseconds pause) override;

    // The last command's control block outcome: its status and response word.
    int LastStatus() const { return m_lastStatus; }
    int LastResponseWord() const { return m_lastResponseWord; }

private:
    int SendWith(int command, bool errorBox);
    std::uint16_t* FrameworkShort(const char* name);

    BoundStoreLinks m_links;
    int m_lastStatus = 0;
    int m_lastResponseWord = 0;
};

}  // namespace kv::appkit
