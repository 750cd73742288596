#pragma once
// A write sequence of a GLMX data page: each command with a fresh block that waits for the
// server, each looked at by GlmxCommandCheck (a command the transmitter did not take is named in
// its one box once the sequence is over); the bound variables a command not taken carried go back
// to what they held before the page stored its entries, so the program never shows values the
// transmitter does not hold while the page keeps the entries for another try. A failed call of
// the server itself is thrown as KvComError. UI thread only.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "server/BoundSnapshot.h"
#include "values/GlmxCommandCheck.h"

namespace kv::glmx {

// The program's bound variables as they were at one moment.
class GlmxBoundSnapshot : public kv::appkit::BoundSnapshot {
public:
    // Holds nothing yet.
    GlmxBoundSnapshot();
    explicit GlmxBoundSnapshot(std::initializer_list<std::string_view> names);
};

// Sends `command`, which carries the variables `sent`, with its own waiting block; its outcome goes
// to `check`. Not taken: those variables go back to `before`. True when the transmitter took it.
bool SendPuttingBack(GlmxCommandCheck& check, int command, const GlmxBoundSnapshot& before,
                     std::initializer_list<std::string_view> sent);

class GlmxWriteSequence {
public:
    // `before`: the variables as the transmitter held them before the page stored its entries
    // (empty: nothing to put back). The sequence keeps its own copy: the page may start its next
    // snapshot while the sequence still reports.
    explicit GlmxWriteSequence(GlmxBoundSnapshot before) : m_before(std::move(before)) {}

    // Sends `command`, which carries the variables `sent`; true when the transmitter took it.
    bool Send(int command, std::initializer_list<std::string_view> sent);
    // A pause on the platform clock.
    static void Pause(std::uint32_t ms);
    bool AllTaken() const { return m_check.AllTaken(); }
    // True when every command was taken; otherwise one box naming each command not taken and
    // why, and false.
    bool Finish() const;
    // The commands not taken so far.
    std::vector<int> Refused() const;

private:
    const GlmxBoundSnapshot m_before;
    GlmxCommandCheck m_check;
};

}  // namespace kv::glmx
