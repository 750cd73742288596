/*
 * Walks a canned command or a sequence and hands out the steps one at a time until it returns
 * null. A sequence is followed through m_sequence and m_nextStep, while a single command waits in
 * m_pending. A step that is itself a sequence is walked by a nested sequencer, which receives the
 * names of the sequences around it so that a cycle can be caught. A name that is neither is read
 * as a command number, and a new canned command is made from it.
 */
#include "kv/hartcmds/commands/CHartCmdSequencer.h"

#include <algorithm>
#include <climits>

#include "commands/CommandErrors.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/support/CStringToken.h"

using kv::hartcmds::RaiseHartError;

namespace {

// The whole token as an unsigned decimal number that fits an int.
bool ReadNumber(const std::string& token, std::int32_t& number) {
    // Ten digits are enough for INT_MAX and keep the sum well within long long. "3000000000"
    // passes here and is refused by the value test below. A sign or a blank is refused too.
    if (token.empty() || token.size() > 10) {
        return false;
    }
    long long value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value > INT_MAX) {
        return false;
    }
    number = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

CHartCmdSequencer::CHartCmdSequencer() = default;

CHartCmdSequencer::CHartCmdSequencer(CHartCmdMap* cmdMap, const std::string& name)
    : CHartCmdSequencer(cmdMap, name, {}) {}

CHartCmdSequencer::CHartCmdSequencer(CHartCmdMap* cmdMap, const std::string& name,
                                     const std::vector<std::string>& path)
    : m_cannedMap(cmdMap->GetCannedCmdMap()), m_cmdMap(cmdMap), m_path(path) {
    // At this point a sequence wins over a canned command of the same name. For the steps inside a
    // sequence, LocalGetNextCannedCmd looks for the canned command first.
    if (HartCannedCmdSequence_t* sequence = m_cannedMap->GetSequenceNamed(name)) {
        // Entering a sequence already on the walk path would never end.
        if (std::find(m_path.begin(), m_path.end(), name) != m_path.end()) {
            RaiseHartError(10010, "Sequence %s contains itself", name.c_str());
        }
        m_sequence = sequence;
        // The path holds just the enclosing sequences, so A with the steps B, B is allowed, while
        // A holding B holding A raises the error.
        m_path.push_back(name);
        return;
    }
    m_pending = m_cannedMap->GetCannedCmdNamed(name);
    if (m_pending == nullptr) {
        m_pending = CreateDynamicCannedCommandFrom(name);
    }
    if (m_pending == nullptr) {
        RaiseHartError(10010, "Could not find canned command or sequence named %s", name.c_str());
    }
}

CHartCmdSequencer::~CHartCmdSequencer() = default;

HartCannedCmdInfo_t* CHartCmdSequencer::GetNextCannedCmd() {
    if (m_nested) {
        // An open nested sequence is used up before the walk goes on with this sequence's own
        // steps.
        if (HartCannedCmdInfo_t* next = m_nested->GetNextCannedCmd()) {
            return next;
        }
        DeleteNestedCmdSeq();
    }
    return LocalGetNextCannedCmd();
}

HartCannedCmdInfo_t* CHartCmdSequencer::LocalGetNextCannedCmd() {
    // Steps that give nothing (empty sequences) are passed over in this loop.
    while (m_pending == nullptr && m_sequence != nullptr &&
           static_cast<std::size_t>(m_nextStep) < m_sequence->m_steps.size()) {
        // The position moves on before the step is opened, so that after a nested sequence the
        // walk resumes at the step behind it.
        const std::string step = m_sequence->m_steps[static_cast<std::size_t>(m_nextStep++)];
        m_pending = m_cannedMap->GetCannedCmdNamed(step);
        if (m_pending != nullptr) {
            break;
        }
        // This also covers a step written as a command number, which becomes a nested walk with
        // one command. An unknown name raises an error from the constructor.
        m_nested.reset(new CHartCmdSequencer(m_cmdMap, step, m_path));
        if (HartCannedCmdInfo_t* next = m_nested->GetNextCannedCmd()) {
            return next;
        }
        DeleteNestedCmdSeq();
    }
    HartCannedCmdInfo_t* next = m_pending;
    // Clearing it makes a single command come out once, after which the walk is at its end.
    m_pending = nullptr;
    return next;
}

// Gives the names as written, without opening nested sequences. It moves the same position as
// GetNextCannedCmd, so mixing the two on one sequencer makes each skip the steps the other took.
const char* CHartCmdSequencer::GetNextStepName() {
    if (m_sequence == nullptr ||
        static_cast<std::size_t>(m_nextStep) >= m_sequence->m_steps.size()) {
        return nullptr;
    }
    return m_sequence->m_steps[static_cast<std::size_t>(m_nextStep++)].c_str();
}

void CHartCmdSequencer::DeleteNestedCmdSeq() {
    m_nested.reset();
}

HartCannedCmdInfo_t* CHartCmdSequencer::CreateDynamicCannedCommandFrom(const std::string& text) {
    NameKvJmzDb::CStringToken parser(text, ",");
    const std::string first = parser.HasMoreTokens() ? parser.NextToken() : std::string();
    const std::string second = parser.HasMoreTokens() ? parser.NextToken() : std::string();
    std::int32_t cmd = 0;
    std::int32_t sub = -1;
    // "48,2" gives command 48 with sub-command 2, and "48" alone leaves sub at -1. Tokens after
    // the second are not looked at.
    if (!ReadNumber(first, cmd) || (!second.empty() && !ReadNumber(second, sub))) {
        return nullptr;
    }
    if (m_cmdMap->FindHartCmdInfoFor(cmd, sub, false) == nullptr) {
        return nullptr;
    }
    auto canned = std::make_unique<HartCannedCmdInfo_t>();
    canned->m_number = cmd;
    canned->m_name = text;
    if (sub >= 0) {
        canned->m_subCmd = std::make_shared<HartCannedCmdInfo_t>();
        canned->m_subCmd->m_number = sub;
        canned->m_subCmd->m_name = text;
    }
    // The map takes ownership of the new command, and the walk keeps just the pointer it returns.
    return m_cannedMap->AddCannedCmd(std::move(canned));
}
