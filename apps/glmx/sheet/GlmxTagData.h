#pragma once
// The tag data every GLMX page shows in its information fields (tag, descriptor, message, date,
// assembly number), as texts from the bound variables. UI thread (reads the bound set).

#include <string>

namespace kv::glmx {

struct GlmxTagData {
    std::string date, tag, descriptor, message, assembly;
    friend bool operator==(const GlmxTagData&, const GlmxTagData&) = default;
};

// The texts of the bound Tag, Descriptor, Message, Date (as a HART date) and AssyNumber ("%u").
GlmxTagData ReadGlmxTagData();

}  // namespace kv::glmx
