#pragma once
// The HART-IP client's log: every line goes to the debug output, and while the log switch is on
// it is also appended, stamped like the event log, to "KvHartCommIP.log" in the current folder.
// Message dumps are a head followed by " %02X" per byte and "\r\n"; a dump of a message that
// carries secrets shows its HART data as " **". One object per client, used on one thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv::hartio {

class HartIpLog {
public:
    static constexpr std::string_view kFileName = "KvHartCommIP.log";

    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    void Write(std::string_view text) const;
    // Bytes from maskFrom on print as " **".
    void WriteDump(std::string_view head, std::span<const std::uint8_t> bytes,
                   std::size_t maskFrom) const;

    static std::string FormatDump(std::string_view head, std::span<const std::uint8_t> bytes,
                                  std::size_t maskFrom);

private:
    bool m_enabled = false;
};

}  // namespace kv::hartio
