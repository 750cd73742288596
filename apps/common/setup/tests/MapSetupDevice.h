#pragma once
// For the tests: a set-up device over maps of numbers and texts that answers every command and
// records what was sent ("command/sub-command", a canned command by its name).

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "setup/SetupMeasurements.h"

namespace kv::appkit::test {

class MapSetupDevice : public SetupDevice {
public:
    int Send(int command, int subCommand) override {
        sent.push_back(std::to_string(command) + "/" + std::to_string(subCommand));
        return kSendAnswered;
    }
    int SendQuiet(int command, int subCommand) override { return Send(command, subCommand); }
    int SendCanned(const char* name) override {
        sent.emplace_back(name);
        return kSendAnswered;
    }
    double Get(const char* name) override { return values[name]; }
    void Set(const char* name, double value) override { values[name] = value; }
    void Forget(const char* name) override { values.erase(name); }
    std::string GetText(const char* name) override { return texts[name]; }
    void SetText(const char* name, const std::string& text) override { texts[name] = text; }
    std::optional<double> GetAt(const char* /*name*/, int /*index*/) override { return {}; }
    void PostProcess(int /*command*/) override {}
    void Pause(std::chrono::milliseconds /*pause*/) override {}

    std::vector<std::string> sent;
    std::map<std::string, double> values;
    std::map<std::string, std::string> texts;
};

}  // namespace kv::appkit::test
