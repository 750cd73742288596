#pragma once
// The write sequences of the table-driven programs look at every reply: a sequence sends its
// commands through one CommandCheck, which keeps each command the device did not take (no answer
// with status 1, or an answer whose response code is neither success nor a warning) and names
// them all in one box after the sequence. The server shows no box of its own to these programs,
// so without the check a refused write would pass as written. Each program gives the box's first
// line and its title. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

class CmdCtrlBlock;

namespace kv::appkit {

class CommandCheck {
public:
    // `notTakenText`: the box's first line; `title`: the box's title.
    CommandCheck(std::string notTakenText, std::string title);

    // Sends `command` with `block` (waiting as the block says) and looks at its outcome; true
    // when the device took it. A failed server call is thrown as KvComError.
    bool Send(int command, CmdCtrlBlock& block);
    // Looks at the outcome of a command sent elsewhere with `block`.
    bool Look(const CmdCtrlBlock& block);
    // Keeps `command` as not taken, with the outcome in `block`.
    void Fail(const CmdCtrlBlock& block);

    bool AllTaken() const { return m_failures.empty(); }
    // Each command not taken, in the order sent.
    std::vector<int> FailedCommands() const;
    // The box's text: one line per command not taken, with why; empty when all were taken.
    std::string FailureText() const;
    // After the sequence: true when every command was taken; else the one box, and false.
    bool Report() const;

private:
    struct Failure {
        int command;
        std::int32_t status;
        std::int32_t rspWord;
    };
    std::string m_notTakenText;
    std::string m_title;
    std::vector<Failure> m_failures;
};

}  // namespace kv::appkit
