/*
 * Each call copies the bound set's current values into texts, so the result does not follow later
 * changes.
 */
#include "sheet/GlmxTagData.h"

#include <cstdint>

#include "helpers/HartDate.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx {

GlmxTagData ReadGlmxTagData() {
    GlmxGlobals& g = Glmx();
    GlmxTagData data;
    data.tag = g.parameters.Text("Tag");
    data.descriptor = g.parameters.Text("Descriptor");
    data.message = g.parameters.Text("Message");
    const std::uint8_t* date = BoundBytes("Date");
    // Day, month and year less 1900: bytes 15, 6, 124 mean 15 June 2024.
    data.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    data.assembly = kv::hartcmds::StringPrintf("%u", Bound<std::uint32_t>("AssyNumber"));
    return data;
}

}  // namespace kv::glmx
