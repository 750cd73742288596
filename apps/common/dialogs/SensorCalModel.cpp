/*
 * Parses the entry and stores number and chosen end together; when parsing fails, both keep their
 * earlier values.
 */
#include "dialogs/SensorCalModel.h"

#include "helpers/NumericEntry.h"

namespace kv::appkit {

bool SensorCalModel::Choose(const std::string& entry, Result end) {
    const std::optional<float> value = kv::devframework::ParseNumberEntry(entry);
    if (!value) {
        return false;
    }
    m_value = *value;
    m_result = end;
    return true;
}

}  // namespace kv::appkit
