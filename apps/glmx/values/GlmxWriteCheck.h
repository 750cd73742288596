#pragma once
// One write sequence of Orlent GLMX with every command's outcome looked at: a command the
// transmitter did not answer with status 1 and a success or warning code is kept, the sequence
// goes on (or its caller stops it), and once it has ended one message names each command not
// taken and what it got. The server shows no box of its own for these commands. UI thread, like
// the bound values the commands move.

#include <string>
#include <vector>

class CmdCtrlBlock;

namespace kv::glmx {

class GlmxWriteCheck {
public:
    // Sends `command` from the bound values, waiting for the reply, and looks at its outcome;
    // true when the transmitter took it. A failed server call is thrown as KvComError.
    bool Send(int command);
    // Looks at the outcome of `command` in a block the caller sent itself.
    bool Check(int command, const CmdCtrlBlock& block);

    bool AllTaken() const { return m_refused.empty(); }
    // The commands not taken, in the order they were sent.
    std::vector<int> Refused() const;
    // The message naming the commands not taken; empty when every one was taken.
    std::string RefusedText() const;
    // Shows RefusedText once when a command was not taken; returns AllTaken().
    bool TellRefused() const;

private:
    struct Refusal {
        int command;
        int status;
        int rspWord;
    };
    std::vector<Refusal> m_refused;
};

}  // namespace kv::glmx
