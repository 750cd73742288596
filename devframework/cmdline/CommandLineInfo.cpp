/*
 * Feeds a command line to a CommandLineInfo token by token, in order; the text form only splits
 * and then uses the span form.
 */
#include "cmdline/CommandLineInfo.h"

#include <vector>

#include "kv/platform/Process.h"

namespace kv::devframework {

void ParseCommandLine(std::span<const std::string> args, CommandLineInfo& info) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view token = args[i];
        // The empty check keeps front() valid; a lone "-" arrives as a flag with an empty name.
        const bool flag = !token.empty() && (token.front() == '-' || token.front() == '/');
        if (flag) {
            token.remove_prefix(1);
        }
        info.ParseParam(token, flag, i + 1 == args.size());
    }
}

void ParseCommandLine(std::string_view commandLine, CommandLineInfo& info) {
    const std::vector<std::string> args = kv::platform::CommandLineToArgv(commandLine);
    ParseCommandLine(args, info);
}

}  // namespace kv::devframework
