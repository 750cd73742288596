#pragma once
// The receiving side of a device application's command line: the line is split into tokens
// (double quotes group text and are dropped), and each token reaches ParseParam, a token that
// starts with '-' or '/' as a flag without that character. One object parses one line on one
// thread.

#include <span>
#include <string>
#include <string_view>

namespace kv::devframework {

class CommandLineInfo {
public:
    virtual ~CommandLineInfo() = default;
    // `param` is the token without its flag character when `flag` is set; `last` marks the
    // final token.
    virtual void ParseParam(std::string_view param, bool flag, bool last) = 0;
};

// Hands every argument after the program's own name (args[0]) to `info`.
void ParseCommandLine(std::span<const std::string> args, CommandLineInfo& info);
// Splits `commandLine` (program name first) as the run time does, then parses it.
void ParseCommandLine(std::string_view commandLine, CommandLineInfo& info);

}  // namespace kv::devframework
