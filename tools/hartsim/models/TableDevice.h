#pragma once
// The core of the simulated table-driven instruments (the older positioners whose programs talk
// through the server's built-in command tables). A command row is a number with its request and
// reply parameters, each a name; a parameter's width comes from its type code (8/16/24/32-bit,
// float, n bytes, n words, packed text, date). The core keeps the device's values by name in
// their wire form, unpacks requests into them and packs replies from them. Which rows a device
// has follows its device type and universal revision. A model adds its rows and its behaviour
// (refusals, actions, live values) through TableBehaviour; the exchange itself is done here once.
//
// Not thread-safe: the owning line serialises every call.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"

namespace kv::hartsim {

class SimDevice;

namespace table {

// Row sets, one bit each, so that a row shared by several sets is written once. Device type 201
// has one table whose later rows come with firmware: K0 before 1.2.1, K1 1.2.1 to 1.2.3, K4 from
// 1.2.4 on. Device type 200 has the single table J, device type 100 the single table L.
enum RowSet : std::uint8_t {
    kSetG5 = 0x01,
    kSetG6 = 0x02,
    kSetK0 = 0x04,
    kSetK1 = 0x08,
    kSetK4 = 0x10,
    kSetJ = 0x20,
    kSetL = 0x40
};

constexpr std::size_t kMaxRowParams = 14;

struct Row {
    std::uint8_t number = 0;
    std::uint8_t sets = 0;   // RowSet bits
    bool universal = false;  // answered by the simulator's universal command of that number
    bool write = false;      // changes the device: refused under write protection
    std::array<std::string_view, kMaxRowParams> request{};  // in order; unused slots empty
    std::array<std::string_view, kMaxRowParams> reply{};
};

struct ParamType {
    std::string_view name;
    std::uint8_t code = 0;  // the type code: 1..13, 103, 100+n, 150+n, 200+n
};

// The bytes a parameter of type `code` takes on the wire; 0 for a code no row may use.
std::size_t WireSize(std::uint8_t code);

// The rows of the device types the core knows, and which set a device type at a universal
// revision gets: 202 and 206 at revision 6 or more G6, below G5; 204 G5.
std::optional<RowSet> SetFor(std::uint8_t deviceType, std::uint8_t universalRevision);

// The values of one exchange or of the device, by name, in wire form.
using Values = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

class TableBehaviour {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~TableBehaviour() = default;
    // Called with the unpacked request before it is stored: a response code refuses it.
    virtual std::optional<std::uint8_t> Refuse(const Row& row, const Values& request,
                                               SimDevice& device, TimePoint now) = 0;
    // Called after the request is stored: does what the command does; a response code ends the
    // exchange without data (the request stays stored).
    virtual std::optional<std::uint8_t> Act(const Row& row, SimDevice& device, TimePoint now) = 0;
    // Called before the reply is packed: brings the live values the reply carries up to date.
    virtual void Prepare(const Row& row, SimDevice& device, TimePoint now) = 0;
};

class TableDevice {
public:
    TableDevice(std::span<const Row> rows, std::span<const ParamType> types);

    // The row of `number` in `set`, or null.
    const Row* Find(std::uint8_t number, RowSet set) const;
    std::span<const Row> Rows() const { return m_rows; }
    // The type code of a name (0 when no row knows it).
    std::uint8_t TypeOf(std::string_view name) const;

    // Runs one request: response code 64 without a row, 5 when too short, else what the
    // behaviour decides; universal rows go to the simulator's universal handler. A restart
    // asked for by RestartAfterReply comes first.
    CommandResult Execute(SimDevice& device, const CommandRequest& request, RowSet set,
                          TableBehaviour& behaviour);

    // Sends every command number of the rows on `device` to `handler`: a row that the device's
    // current set lacks still reaches the model, which answers it with 64.
    void Route(SimDevice& device, const CommandHandler& handler) const;

    // Sets `mask` in FaultCode<byte + 1> and in its history byte <history><byte + 1> (the JVP
    // tables name it FaultHistory, table L FaultCodeHist).
    void RaiseFault(std::size_t byte, std::uint8_t mask, std::string_view history = "FaultHistory");

    // A reset command (42) answers first; the device restarts (cold start) with the next
    // request, so that the reply that confirms it still goes out.
    void RestartAfterReply() { m_restartPending = true; }

    // Values by name (wire form, sized by the type): stored values of the device.
    const Values& Stored() const { return m_values; }
    std::vector<std::uint8_t> Bytes(std::string_view name) const;
    std::uint32_t Number(std::string_view name) const;  // unsigned, big-endian
    float Float(std::string_view name) const;
    std::string Text(std::string_view name) const;  // packed text unpacked
    void SetBytes(std::string_view name, std::span<const std::uint8_t> bytes);
    void SetNumber(std::string_view name, std::uint32_t value);
    void SetFloat(std::string_view name, float value);
    void SetText(std::string_view name, std::string_view text);
    // The values of the last request as unpacked, and of the last reply as packed (the reply of
    // a universal row is read back through the row).
    const Values& LastRequest() const { return m_lastRequest; }
    const Values& LastReply() const { return m_lastReply; }

private:
    std::size_t SizeOf(std::string_view name) const;
    Values Unpack(std::span<const std::string_view> names, std::span<const std::uint8_t> data,
                  bool strict) const;
    std::vector<std::uint8_t> Pack(const Row& row) const;

    std::span<const Row> m_rows;
    std::span<const ParamType> m_types;
    Values m_values;
    Values m_lastRequest;
    Values m_lastReply;
    bool m_restartPending = false;
};

// What a simulated positioner's valve does between requests: the mode it settles into and when,
// where the valve stands and where it is sent, and when the running procedure ends.
struct ValveState {
    using TimePoint = std::chrono::steady_clock::time_point;
    explicit ValveState(TimePoint start) : lastStep(start) {}
    std::optional<std::uint8_t> pendingMode;
    TimePoint modeDue{};
    float position = 50.0F;         // %
    float setpoint = 50.0F;         // the manual set point (%)
    std::optional<float> ipOutput;  // 160: the I/P drive instead of a set point
    TimePoint lastStep{};
    TimePoint procedureEnd{};
};

}  // namespace table
}  // namespace kv::hartsim
