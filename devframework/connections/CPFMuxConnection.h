#pragma once
// Connection for a P+F 2700-G HART multiplexer (multiplexer type 2), and the base of the
// connections that speak the same P+F protocol. The multiplexer keeps a list of the instruments
// it knows by their five-byte long address; the scan reads the list in pieces (command 130),
// asks for each instrument's channel and polling address (command 131, which this class builds
// and parses itself), and then reaches each instrument by its long address. The other commands
// are table-driven commands of the server's table for device code 93.
// Same threading contract as CHartConnection.

#include <cstddef>
#include <string>
#include <vector>

#include "connections/CInstrumentStaticData.h"
#include "connections/CMuxConnection.h"

class CHartDataFrame;
class CmdCtrlBlock;
class KvVariant;

namespace kv::devframework {
class MuxServer;
class ScanProgress;
}  // namespace kv::devframework

class CPFMuxConnection : public CMuxConnection {
public:
    using InstrumentList = std::vector<CInstrumentStaticData>;
    using LongAddress = std::array<std::uint8_t, InstrumentStaticData_t::kLongAddressSize>;

    // Entries of one instrument-data request: 22 six-byte entries fill 132 bytes.
    static constexpr int kMaxInstrumentsPerRequest = 22;
    // Default of [PFMux] NumResponsePreambles.
    static constexpr int kDefaultResponsePreambles = 3;

    CPFMuxConnection();
    ~CPFMuxConnection() override;

    // The polling address is not used: the channel-status reply names the instrument's long
    // address, which the server then uses with the pass-through switch on. Error 0 only when
    // that reply is usable and carries the address.
    void ConnectDevice(int node, int subNode, int loop, int pollingAddress, std::int16_t* error,
                       std::int16_t* status) override;
    bool IsExpectedMux(std::uint8_t manufacturerId, std::uint8_t deviceType) override;
    void DiscoverDevices() override;

    void ReadMuxParameters() override;
    void IdentifyMux(std::int16_t* error, std::int16_t* status) override;
    void SetSearchMethod(std::uint8_t method) override;
    void SetScanOption(std::uint8_t option) override;
    void SetRetryCount(std::uint8_t count) override;
    void SetMasterMode(std::uint8_t mode) override;
    bool SupportsScanAgeTime() override;
    // "PreambleCount" from [PFMux] NumResponsePreambles of the settings file (3 when missing).
    void ReadPreambleSetting() override;
    // Writes the count into the multiplexer and under [PFMux] NumResponsePreambles.
    void SetPreambleCount(std::uint8_t count) override;
    bool SupportsOneDevice() override;
    bool SupportsMultidrop() override;
    // Checks the multiplexer's protocol during a scan; the P+F multiplexer needs no check.
    virtual void CheckProtocol();

    // Appends the long addresses of a device-list reply (command 130); returns their number.
    static int UnpackInstrumentRecords(CHartDataFrame& reply, InstrumentList& list);
    // Appends the entries from `first` on (at most kMaxInstrumentsPerRequest) to an
    // instrument-data request; returns their number.
    static int PackInstrumentRecords(const InstrumentList& list, std::size_t first,
                                     CHartDataFrame& request);
    // Appends the whole records of an instrument-data reply (command 131); returns their number.
    static int UnpackLongRecords(CHartDataFrame& reply, InstrumentList& list);
    // "MfgID", "DeviceType" and "DeviceID" from a long address.
    static void SetDeviceAddress(const LongAddress& address);

protected:
    // The text of a scan that met a multiplexer of another identity.
    static std::string WrongMuxText(std::uint8_t manufacturerId, std::uint8_t deviceType);

private:
    // One node of the scan; false when the stop request ends the scan.
    bool ScanNode(const kv::devframework::MuxServer& server, CmdCtrlBlock& block,
                  kv::devframework::ScanProgress& progress, int node);
    void ReadDeviceList(const kv::devframework::MuxServer& server, CmdCtrlBlock& block,
                        kv::devframework::ScanProgress& progress, InstrumentList& listed);
    void ReadInstrumentData(const kv::devframework::MuxServer& server,
                            kv::devframework::ScanProgress& progress, const InstrumentList& listed,
                            InstrumentList& records);
    // One instrument-data request, repeated while the multiplexer is busy (a bounded number of
    // times); the reply array, empty when none came.
    KvVariant SendInstrumentRequest(const kv::devframework::MuxServer& server,
                                    kv::devframework::ScanProgress& progress,
                                    const KvVariant& request);
    void VisitInstruments(const kv::devframework::MuxServer& server, CmdCtrlBlock& block,
                          kv::devframework::ScanProgress& progress, int node,
                          const InstrumentList& records);
};
