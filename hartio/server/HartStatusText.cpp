#include "server/HartStatusText.h"

#include <array>

#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::hartio {

namespace {

struct SuccessRange {
    int first;
    int last;
};
constexpr std::array<SuccessRange, 6> kSuccessCodes{{
    {0, 0},
    {8, 8},
    {14, 14},
    {24, 27},
    {30, 31},
    {96, 127},
}};

}  // namespace

bool IsSuccessResponseCode(int responseCode) {
    for (const SuccessRange& range : kSuccessCodes) {
        if (responseCode >= range.first && responseCode <= range.last) {
            return true;
        }
    }
    return false;
}

// The texts are the control block's tables, so the server's box and the framework's messages
// cannot drift apart.
std::string HartResponseCodeText(int statusWord, int command) {
    return GetResponseCodeText(statusWord, command);
}

std::string HartCommStatusText(int status, int statusWord, int command) {
    return CmdCtrlBlock::GetStatusText(status, statusWord, command);
}

}  // namespace kv::hartio
