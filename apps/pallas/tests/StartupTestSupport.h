#pragma once
// For the start-up tests of the programs built on Orlent Pallas: a command line as the program's
// arguments, the texts of the boxes shown, and the recording server's calls by name.

#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "kv/platform/Notifier.h"

namespace kv::pallas::test {

// `program` followed by the blank-separated words of `line`.
inline std::vector<std::string> StartupArgs(const char* program, const std::string& line) {
    std::vector<std::string> args{program};
    std::string word;
    for (const char c : line + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            args.push_back(word);
            word.clear();
        }
    }
    return args;
}

inline std::vector<std::string> ShownBoxTexts(const kv::platform::ScriptedNotifier& notifier) {
    std::vector<std::string> texts;
    for (const auto& box : notifier.Boxes()) {
        texts.push_back(box.text);
    }
    return texts;
}

// The recorded calls whose text starts with `prefix`.
inline std::vector<std::string> RecordedCallsOf(const kv::launcher::test::RecordingHartServer& server,
                                                const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : server.CallTexts()) {
        if (call.rfind(prefix, 0) == 0) {
            calls.push_back(call);
        }
    }
    return calls;
}

// The recorded call names in order, without the parameter bindings.
inline std::vector<std::string> RecordedCallNames(
    const kv::launcher::test::RecordingHartServer& server) {
    std::vector<std::string> names;
    for (const std::string& call : server.CallTexts()) {
        names.push_back(call.substr(0, call.find('(')));
    }
    return names;
}

// The parameter names bound right after the first call of `method`.
inline std::vector<std::string> BindingsAfterCall(
    const kv::launcher::test::RecordingHartServer& server, const std::string& method) {
    const auto& calls = server.Calls();
    std::size_t i = 0;
    while (i < calls.size() && calls[i].name != method) {
        ++i;
    }
    std::vector<std::string> names;
    for (++i; i < calls.size() && calls[i].name == "SetParamAddress"; ++i) {
        names.push_back(calls[i].args[0]);
    }
    return names;
}

}  // namespace kv::pallas::test
