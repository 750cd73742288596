#pragma once
// A pending definition of a variable made as a copy of another one (a cloned or calculated
// variable of a device definition). The variable map holds these until its cloned passes run;
// the definition-file reader implements them.

#include <memory>
#include <string>

class CKvHartVariable;

namespace kv::hartcmds {

class ClonedVariableDef {
public:
    virtual ~ClonedVariableDef() = default;

    // The name of the variable this definition copies.
    virtual std::string SourceName() const = 0;
    // The new variable, made from source; null adds nothing. May throw CKvHartException (a
    // pass that continues on errors logs it and goes on) or any other exception (which ends the
    // pass).
    virtual std::unique_ptr<CKvHartVariable> CreateVariable(CKvHartVariable& source) = 0;
};

}  // namespace kv::hartcmds
