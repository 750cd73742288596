/*
 * Turns one sequence element into a record of step names. The name is read before the steps
 * because the error for an empty step quotes it.
 */
#include "definitions/CXmlHartCmdSequence.h"

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/support/CKvLogging.h"

CXmlHartCmdSequence::CXmlHartCmdSequence() = default;

CXmlHartCmdSequence::~CXmlHartCmdSequence() = default;

std::unique_ptr<HartCannedCmdSequence_t> CXmlHartCmdSequence::LoadSequence(
    const pugi::xml_node& node) {
    SetNode(node);
    auto sequence = std::make_unique<HartCannedCmdSequence_t>();
    sequence->m_name = ReadName();
    kv::hartcmds::DefinitionLog().Log(kLogInfo, "Loading cmd sequence %s", GetName().c_str());
    for (const pugi::xml_node& steps : node.children("Steps")) {
        LoadSteps(steps, *sequence);
    }
    return sequence;
}

void CXmlHartCmdSequence::LoadSteps(const pugi::xml_node& steps,
                                    HartCannedCmdSequence_t& sequence) {
    // Called once per Steps element and only ever appends: one holding A and B followed by one
    // holding C gives A, B, C. A repeated name stays in the list as a separate step.
    for (const pugi::xml_node& step : steps.children("Step")) {
        std::string name = ElementText(step);
        if (name.empty()) {
            kv::hartcmds::RaiseXmlError(10106, "Missing value for %s in sequence %s", "Step",
                                        GetName().c_str());
        }
        sequence.m_steps.push_back(std::move(name));
    }
}
