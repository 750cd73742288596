#pragma once
// A pending change of a variable that a device definition declared earlier (new texts, a new
// checker, more enumeration values). The variable map holds these until its update passes run;
// the definition-file reader implements them.

#include <string>

class CKvHartVariable;

namespace kv::hartcmds {

class UpdateVariableDef {
public:
    virtual ~UpdateVariableDef() = default;

    // The name of the variable this definition changes.
    virtual std::string TargetName() const = 0;
    // Applies the change. With strict, an update of an enumeration's values checks that the
    // existing values keep their firmware names. Exceptions as ClonedVariableDef::CreateVariable.
    virtual void ApplyTo(CKvHartVariable& target, bool strict) = 0;
};

}  // namespace kv::hartcmds
