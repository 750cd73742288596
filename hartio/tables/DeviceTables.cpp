#include "tables/DeviceTables.h"

#include <cstdint>

#include "tables/BuiltInTables.h"
#include "tables/ParamAddressTable.h"

namespace kv::hartio {

namespace {

// The server's own values for the block write of parameter 255 (Zero, Key, Zero). They live as
// long as the process because the binding lives in the process-wide table: a server object
// that goes away must not leave a binding into its freed memory behind.
// The key is ours to choose; it only has to stay the same for the life of the process.
constexpr float kAllow129Key = 129.0F;

struct Allow129Values {
    std::uint8_t zero = 0;
    float key = kAllow129Key;
};

Allow129Values& ServerValues() {
    static Allow129Values values;
    return values;
}

}  // namespace

void DeviceTables::Select(int deviceType, int deviceVersion, int universalRevision,
                          const Report& report) {
    m_selection = SelectTables(deviceType, universalRevision);
    m_addresses = &ParamAddressTable::Process(m_selection.address);
    (void)m_commands.ParseCommandTable(BuiltInCommandTable(m_selection.command), deviceVersion,
                                       report);
    (void)m_parameters.ParseParameterTable(BuiltInParameterTable(m_selection.parameter),
                                           deviceVersion, report);
    if (deviceType == kKeyDeviceType) {
        Allow129Values& values = ServerValues();
        (void)m_addresses->Bind(kZeroName, &values.zero, sizeof values.zero);
        (void)m_addresses->Bind(kKeyName, &values.key, sizeof values.key);
    }
}

int DeviceTables::TypeOf(std::string_view name) const {
    if (!m_addresses) {
        return 0;
    }
    const auto found = m_addresses->FindExact(name);
    return found ? found->type : 0;
}

}  // namespace kv::hartio
