/*
 * Walks the reply variables that a command map lists for one command and sub-command. SetCommand
 * stores both numbers and loads the lists, after which NextRspVariable hands out one entry per
 * call and then null. The constructors load nothing, so a walk needs SetCommand or Load first.
 */
#include "workers/CHartCmdVarIterator.h"

#include <cstring>

#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"

namespace {
// The variable that carries the sub-command number in a reply; it answers nothing by itself.
constexpr const char* kSubCmdSelector = "SubCmdNum";
}  // namespace

CHartCmdVarIterator::CHartCmdVarIterator(CHartCmdMap* map, std::int32_t cmd, std::int32_t subcmd)
    : m_subcmd(subcmd), m_cmd(cmd), m_map(map) {}

CHartCmdVarIterator::CHartCmdVarIterator(CHartCmdMap* map) : m_map(map) {}

CHartCmdVarIterator::~CHartCmdVarIterator() = default;

void CHartCmdVarIterator::Load() {
    // Lists and positions are reset together, so a reload starts again from the first entry.
    m_rqstVariables.clear();
    m_rspVariables.clear();
    m_rqstPosition = 0;
    m_rspPosition = 0;
    m_map->GetRqstVariablesFor(m_cmd, m_subcmd, m_rqstVariables);
    m_map->GetRspVariablesFor(m_cmd, m_subcmd, m_rspVariables);
}

void CHartCmdVarIterator::SetCommand(std::int32_t cmd, std::int32_t subcmd) {
    m_cmd = cmd;
    m_subcmd = subcmd;
    Load();
}

CKvHartVariable* CHartCmdVarIterator::NextRspVariable() {
    while (m_rspPosition < m_rspVariables.size()) {
        CKvHartVariable* variable = m_rspVariables[m_rspPosition++];
        // A null entry gets an empty name, so strcmp has a string to read.
        const char* name = variable != nullptr ? variable->Name() : "";
        if (m_skipSubCmdSelector && std::strcmp(name, kSubCmdSelector) == 0) {
            continue;
        }
        return variable;
    }
    return nullptr;
}
