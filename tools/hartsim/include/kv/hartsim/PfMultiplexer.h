#pragma once
// A P+F 2700-G HART multiplexer (AMS protocol) as a device model. The multiplexer is the device
// at its node address on the host's line and keeps a list of the instruments on its channels,
// by long address. A request in a long frame for a listed instrument is passed on to it and its
// reply goes back to the host as it is. Installed on its device, the multiplexer answers besides
// the universal commands (0, 13, 18, 48, ...):
//   59  write preamble count: PreambleCount, echoed,
//   106 flush buffers,
//   128 read gateway parameters: MaxDelayedResponses, 4 reserved bytes, 3 spare bytes,
//       NumDevInList (16 bits), NumDevScanned (16 bits), MasterMode, SearchMethod, ScanCmd,
//       ScanOption (the scan operation), BusyRetryCount, RetryCount,
//   129 read channel status: request ChannelNum; reply channel, channel state (0 an instrument,
//       1 none), polling address, number of instruments on the channel, then in data bytes 4 to 8
//       the list address of the channel's first instrument (zeros for an empty channel),
//   130 read device list by index: request Index (16 bits); reply the number of listed
//       instruments (16 bits), then the list addresses from Index on, at most addressesPerList,
//   131 read instrument records: request up to 22 entries of a list address and a 0 byte; reply
//       one 11-byte record per listed instrument asked for: list address, the entry's flag byte,
//       Aux1 (universal revision), channel, polling address, Aux2 (preambles the instrument
//       wants), 0. Unknown addresses are left out. While busyAnswers remain, 131 is refused
//       with response code 32 (the multiplexer is still building its records),
//   145 write retry counts: BusyRetryCount, RetryCount,
//   147, 149, 151, 153 write scan command, scan operation, master mode, search method,
//   246 read protocol: 1 (AMS) unless configured otherwise.
// With the identity of an MTL multiplexer (64, 21) or an Elcon one, the same model stands for
// those multiplexers in their AMS protocol.
// A list address is the instrument's long address with its whole manufacturer id (7 bits) in
// the first byte, as the host reads the device's identity from it.
//
// Thread-safe. It must outlive the line it is installed on. Lock order: the installing line,
// this multiplexer, a channel's line.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "kv/hartsim/DeviceCommand.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/Frame.h"
#include "kv/hartsim/MuxSettings.h"

namespace kv::hartsim {

class LineSimulator;

constexpr std::uint8_t kPfManufacturerId = 93;
constexpr std::uint8_t kPfDeviceType = 230;
constexpr std::size_t kPfRecordsPerRequest = 22;
constexpr std::size_t kPfRequestEntryBytes = 6;
constexpr std::size_t kPfRecordBytes = 11;
// A list reply has room for this many addresses after its 16-bit count.
constexpr std::size_t kPfMaxAddressesPerList = 50;

constexpr std::uint8_t kCmdPfWritePreambleCount = 59;
constexpr std::uint8_t kCmdPfReadGatewayParameters = 128;
constexpr std::uint8_t kCmdPfReadChannelStatus = 129;
constexpr std::uint8_t kCmdPfReadDeviceList = 130;
constexpr std::uint8_t kCmdPfReadInstrumentRecords = 131;

struct PfOptions {
    std::size_t addressesPerList = 10;  // 1..50
    std::size_t busyAnswers = 0;
    // NumDevInList as 128 reports it; none: the number listed. A larger number stands for a
    // multiplexer whose list falls short of its own count.
    std::optional<std::uint16_t> reportedInstruments;
    std::optional<std::uint8_t> protocol = kMuxProtocolAms;  // none: 246 unknown
    std::uint8_t maxDelayedResponses = 4;
    MuxSettings settings;
};

// The multiplexer's own device: manufacturer 93, device type 230, at polling address `node`.
DeviceState PfDevice(std::uint8_t node);
// How the multiplexer lists an instrument.
LongAddress PfListAddress(const DeviceState& instrument);

class PfMultiplexer {
public:
    // Throws std::invalid_argument for addressesPerList outside 1..50.
    explicit PfMultiplexer(PfOptions options = {});
    ~PfMultiplexer();
    PfMultiplexer(const PfMultiplexer&) = delete;
    PfMultiplexer& operator=(const PfMultiplexer&) = delete;

    // Gives device `device` of `line` the multiplexer commands and passes requests for the
    // instruments on.
    void Install(LineSimulator& line, std::size_t device);

    // Lists an instrument on a channel (after those listed before) and returns its index on the
    // channel's line. Throws std::invalid_argument when another instrument of this multiplexer
    // has its long address, or for what the channel's line refuses.
    std::size_t AddInstrument(std::uint8_t channel, const DeviceState& state);
    // The line of a channel that has instruments. Throws std::out_of_range for an empty one.
    LineSimulator& Channel(std::uint8_t channel);
    std::size_t InstrumentCount() const;
    // The next `count` instrument-record requests are answered busy.
    void SetBusyAnswers(std::size_t count);

    MuxSettings Settings() const;

private:
    struct Instrument {
        std::uint8_t channel = 0;
        std::size_t index = 0;  // on the channel's line
        LongAddress address{};  // list address
    };

    std::vector<std::uint8_t> PassOn(const Frame& request);
    const Instrument* Find(std::span<const std::uint8_t> address) const;
    CommandResult GatewayParameters() const;
    CommandResult ChannelStatus(const CommandRequest& request) const;
    CommandResult DeviceList(const CommandRequest& request) const;
    CommandResult InstrumentRecords(const CommandRequest& request);
    CommandResult Write(const SettingWrite& write, const CommandRequest& request);

    mutable std::mutex m_mutex;  // guards every member below
    PfOptions m_options;
    std::map<std::uint8_t, std::unique_ptr<LineSimulator>> m_channels;
    std::vector<Instrument> m_instruments;  // the device list, in the order listed
};

}  // namespace kv::hartsim
