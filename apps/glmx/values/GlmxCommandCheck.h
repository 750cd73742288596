#pragma once
// The write sequences of Orlent GLMX look at every reply through the table-driven programs'
// command check (hart/CommandCheck.h), whose box names the GLMX and carries the program's
// title. UI thread only.

#include "hart/CommandCheck.h"

namespace kv::glmx {

class GlmxCommandCheck : public kv::appkit::CommandCheck {
public:
    GlmxCommandCheck();
};

}  // namespace kv::glmx
