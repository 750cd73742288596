/*
 * Keeps the device rows as text and converts between address numbers and the fixed layouts shown
 * in a row. Scan finds and offline entries are formatted first and then go through AddDeviceRow,
 * which drops repeats by comparing address and id texts. The address text is therefore both
 * display and key, and ParseRowAddress gets the numbers back from it.
 */
#include "core/DeviceList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "connections/MuxParameters.h"
#include "core/DecimalText.h"

namespace kv::launcher {
namespace {

using kv::devframework::kDeviceIdMask;

constexpr int kLastRealNode = 31;

struct OfflineEntry {
    int node;
    const char* deviceType;
};

// The nodes lie at or above kFirstOfflineNode, which gives these rows the offline command line.
// They must also differ from one another: the entries share device id 0, so two with one node
// would count as duplicates.
constexpr std::array<OfflineEntry, 7> kOfflineEntries = {{
    {99, "JVP"},
    {98, "JVP2"},
    {97, "JVP2 XR"},
    {96, "GLMX"},
    {95, "38900"},
    {94, "JVp4000"},
    {93, "PALLAS"},
}};

std::string_view TrimTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// The casts matter: tolower is undefined for a negative char, which a character above 127 can be.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The next number of an address text, read as the C library's "%d" would; advances `text`.
std::optional<int> NextNumber(std::string_view& text) {
    const std::optional<int> value = LeadingDecimal(text);
    if (!value) {
        return std::nullopt;
    }
    // LeadingDecimal gives just the value, so the blanks, sign and digits it came from are
    // measured again here. " 01 02" yields 1 and leaves " 02".
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    text.remove_prefix(i);
    return value;
}

}  // namespace

// "%2.2d" pads to two digits, so device 1, 2, 3, 0 reads " 01 02 03 00   ". Changing a layout,
// blanks included, would stop new finds from matching rows read from an older list file.
// RowKind::None gives an empty text.
std::string FormatRowAddress(RowKind kind, const RowAddress& a) {
    char text[64] = {};
    switch (kind) {
    case RowKind::Device:
        std::snprintf(text, sizeof text, " %2.2d %2.2d %2.2d %2.2d   ", a.node, a.subNode, a.loop,
                      a.pollingAddress);
        break;
    case RowKind::MuxNode:
        std::snprintf(text, sizeof text, " %2.2d  NODE       ", a.node);
        break;
    case RowKind::SubNode:
        std::snprintf(text, sizeof text, " %2.2d %2.2d  SUBNODE ", a.node, a.subNode);
        break;
    case RowKind::Loop:
        std::snprintf(text, sizeof text, " %2.2d %2.2d %2.2d  LOOP ", a.node, a.subNode, a.loop);
        break;
    case RowKind::None:
        break;
    }
    return text;
}

RowAddress ParseRowAddress(std::string_view text) {
    RowAddress address;
    // In the order FormatRowAddress prints them. Reading stops at the first word, so " 01 02
    // SUBNODE " gives 1, 2 and leaves loop and polling address 0.
    int* const fields[] = {&address.node, &address.subNode, &address.loop,
                           &address.pollingAddress};
    for (int* field : fields) {
        const std::optional<int> value = NextNumber(text);
        if (!value) {
            break;
        }
        *field = *value;
    }
    return address;
}

bool IsRealDevice(const RowAddress& a, std::uint32_t deviceId) {
    return a.node >= 0 && a.node <= kLastRealNode && a.subNode >= 0 && a.loop >= 0 &&
           a.pollingAddress >= 0 && deviceId != 0;
}

bool DeviceList::AddDevice(RowKind kind, const RowAddress& address, std::string_view tag,
                           std::string_view descriptor, std::string_view manufacturer,
                           std::string_view deviceType, std::uint32_t deviceId) {
    // Ids that differ just above the low 24 bits become the same text, so at one address they
    // count as one device: 0xFF000001 is listed as "1".
    return AddDeviceRow({std::string(tag), std::string(descriptor),
                         FormatRowAddress(kind, address), std::string(manufacturer),
                         std::string(deviceType), std::to_string(deviceId & kDeviceIdMask)});
}

// The row already listed wins: a repeat with a new tag or descriptor does not update it.
bool DeviceList::AddDeviceRow(DeviceRow row) {
    const bool listed = std::any_of(m_rows.begin(), m_rows.end(), [&](const DeviceRow& r) {
        return r.address == row.address && r.deviceId == row.deviceId;
    });
    if (listed) {
        return false;
    }
    m_rows.push_back(std::move(row));
    return true;
}

// The result of AddDevice is ignored, so a second call while the entries are listed adds nothing.
void DeviceList::AddOfflineEntries(std::string_view descriptor) {
    for (const OfflineEntry& entry : kOfflineEntries) {
        AddDevice(RowKind::Device, RowAddress{entry.node, 0, 0, 0}, entry.deviceType, descriptor,
                  kOfflineManufacturer, entry.deviceType, 0);
    }
}

// The pointer goes into the row vector, so adding rows or clearing the list can leave it dangling.
const DeviceRow* DeviceList::Row(int row) const {
    if (row < 1 || row > RowCount()) {
        return nullptr;
    }
    return &m_rows[static_cast<std::size_t>(row - 1)];
}

// An empty or all-blank `tag` finds the first row whose own tag is blank.
std::optional<int> DeviceList::FindByTag(std::string_view tag) const {
    const std::string_view wanted = TrimTrailingBlanks(tag);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (EqualIgnoringCase(TrimTrailingBlanks(m_rows[i].tag), wanted)) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

}  // namespace kv::launcher
