#pragma once
// The rows of the launcher's device list, apart from the grid that shows them: the address texts
// rows are keyed by, de-duplication, the fixed offline entries, Find by Tag, and the address
// numbers a row's text stands for. Rows are numbered from 1, as the grid's first row is its
// header. Plain data; one thread at a time (the UI thread).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

// What a scan reports a row for; the numbers are the ones the scans hand over.
enum class RowKind : int { Device = 0, MuxNode = 1, SubNode = 2, Loop = 3, None = 4 };

struct DeviceRow {
    std::string tag;
    std::string descriptor;
    std::string address;
    std::string manufacturer;
    std::string deviceType;
    std::string deviceId;
};

struct RowAddress {
    int node = 0;
    int subNode = 0;
    int loop = 0;
    int pollingAddress = 0;
};

// Rows whose node is at least this are offline entries: no device on the line.
inline constexpr int kFirstOfflineNode = 90;
// The descriptor of the row that marks a list whose scan ended on an error.
inline constexpr const char* kScanIncompleteText = "Scan incomplete";
inline constexpr const char* kOfflineManufacturer = "Brokmar";

// The address text of a row of `kind` (the kind's fixed layout).
std::string FormatRowAddress(RowKind kind, const RowAddress& address);
// The four numbers of an address text, read as far as they go; all 0 when not even the node
// can be read.
RowAddress ParseRowAddress(std::string_view text);
// A real device on the line: node 0..31, the other numbers not negative, device id not 0.
bool IsRealDevice(const RowAddress& address, std::uint32_t deviceId);

class DeviceList {
public:
    // A scan's find: the address text by kind, the device id's low 24 bits in decimal. False when
    // a row with that address and id is already listed.
    bool AddDevice(RowKind kind, const RowAddress& address, std::string_view tag,
                   std::string_view descriptor, std::string_view manufacturer,
                   std::string_view deviceType, std::uint32_t deviceId);
    bool AddDeviceRow(DeviceRow row);
    // The seven offline entries, each with `descriptor`.
    void AddOfflineEntries(std::string_view descriptor);
    void Clear() { m_rows.clear(); }

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<DeviceRow>& Rows() const { return m_rows; }
    // Row 1..RowCount(); nothing outside.
    const DeviceRow* Row(int row) const;
    // The first row whose tag equals `tag`, ignoring case and trailing blanks of both.
    std::optional<int> FindByTag(std::string_view tag) const;

private:
    std::vector<DeviceRow> m_rows;
};

}  // namespace kv::launcher
