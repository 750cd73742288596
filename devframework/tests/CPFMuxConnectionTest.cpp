/*
 * Drives a family of multiplexer connections against a recording server and checks call order,
 * bound parameters, packed records and scan results. PfModel answers the table-driven commands
 * through the shared parameters and the instrument-data packets through raw bytes, so a scan
 * passes through the whole chain: identity, device count, address lists, batches of instrument
 * data, then a visit to each instrument. Two switches run through the call lists, the command
 * target and the pass-through, and the tests pin down how each path leaves them. The record tests
 * need no server and check the byte layouts alone. Two derived connections share the scan and
 * differ in accepted identities, options and a protocol check.
 */
#include "connections/CPFMuxConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MuxServerFixture.h"
#include "TempFolder.h"
#include "connections/CElconMuxConnection.h"
#include "connections/CMTLAmsMuxConnection.h"
#include "device/CKvHartDeviceException.h"
#include "helpers/HartNames.h"
#include "kv/hartcmds/commands/CHartDataFrameEx.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/ProfileFile.h"
#include "kv/platform/TestClocks.h"
#include "settings/ProductSettings.h"

namespace kv::devframework::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Calls = std::vector<std::string>;
using LongAddress = CPFMuxConnection::LongAddress;

constexpr std::int16_t kPfTimeout = -3;
// The scan treats this packet result as a reason to wait and ask again, not as a failure.
constexpr std::int16_t kMuxBusy = -8;

// The long address of instrument n: manufacturer 37 (with the top bit set, as on the wire),
// device type 5, device id n.
LongAddress AddressOf(int n) {
    // The first byte is 0x80 | 37 = 0xA5. The number is split over the last two bytes, so 300
    // becomes 1 and 44; values above 65535 would lose their upper part.
    return {0x80 | 37, 5, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

// A reply frame over the bytes of a counted buffer (count byte first).
CHartDataFrameEx CountedFrame(const Bytes& counted) {
    return CHartDataFrameEx{std::span<const std::uint8_t>(counted)};
}

// A P+F multiplexer at one node with instruments behind it, answering through the recording
// server as the server's table-driven commands fill the bound parameters, and answering the
// instrument-data packets itself.
struct PfModel {
    int node = 1;
    std::uint8_t manufacturerId = 93;
    std::uint8_t deviceType = 230;
    std::uint8_t protocol = 1;
    std::int32_t protocolStatus = 1;
    int instruments = 3;
    int listed = -1;           // "NumDevInList"; -1: the number of instruments
    int addressesPerList = 2;  // addresses in one device-list reply
    // Returned for a connect to an instrument whichever one is addressed, as the model does not
    // look the address up.
    std::int16_t instrumentConnectError = 0;
    // Applies to command 13 sent to an instrument; the multiplexer's own tag reply is not touched
    // by it.
    std::int32_t instrumentTagStatus = 1;

    // The remainders let several instruments share a channel: 0 and 8 both sit on channel 0, and
    // instrument 44 gets channel 4 and polling address 2.
    static int ChannelOf(int n) { return n % 8; }
    static int PollingOf(int n) { return n % 3; }

    // The hooks refer to the model and the server and read the fields when they run. A test that
    // replaces a hook has to do it after this call.
    void Install(RecordingMuxServer& s) {
        s.onConnect = [this, &s]() -> RecordingMuxServer::ConnectResult {
            if (s.muxCommand) {
                return s.node == node ? RecordingMuxServer::ConnectResult{0, 0}
                                      : RecordingMuxServer::ConnectResult{kPfTimeout, 0};
            }
            return {instrumentConnectError, 0};
        };
        s.onHartCmd[0] = [this](CmdCtrlBlock&) {
            auto& p = SharedMuxParameters();
            p.MfgID = manufacturerId;
            p.DeviceType = deviceType;
            p.DeviceID = 0x00ABCDEF;
        };
        s.onHartCmd[13] = [this, &s](CmdCtrlBlock& block) {
            auto& p = SharedMuxParameters();
            std::string tag = "PFMUX";
            if (!s.muxCommand) {
                block.m_Status = instrumentTagStatus;
                // The text is built from the bound DeviceID, so an instrument gets its own tag
                // only if the scan has set its identity before sending command 13. A missed or
                // late address shows up as a wrong tag.
                tag = "I" + std::to_string(p.DeviceID & 0xFFFF);
            }
            p.Tag = {};
            std::strncpy(p.Tag.data(), tag.c_str(), MuxParameters::kTagChars);
        };
        s.onHartCmd[128] = [this](CmdCtrlBlock&) {
            // The count can be set apart from the instruments that are really listed, which lets a
            // test announce more than the lists deliver.
            SharedMuxParameters().NumDevInList =
                static_cast<std::uint16_t>(listed < 0 ? instruments : listed);
        };
        s.onHartCmd[130] = [this](CmdCtrlBlock&) {
            auto& p = SharedMuxParameters();
            Bytes reply{0, 0, 0x12, 0x34};  // status bytes, the unused 16-bit value
            // Index is the first instrument wanted. With 3 instruments and 2 per reply, Index 0
            // gives numbers 0 and 1, Index 2 gives number 2, and Index 3 gives the four leading
            // bytes without an address.
            for (int n = p.Index; n < instruments && n < p.Index + addressesPerList; ++n) {
                const auto address = AddressOf(n);
                reply.insert(reply.end(), address.begin(), address.end());
            }
            p.Packet = {};
            // The count byte does not count itself: two addresses make 4 + 2 * 5 = 14.
            p.Packet[0] = static_cast<std::uint8_t>(reply.size());
            std::copy(reply.begin(), reply.end(), p.Packet.begin() + 1);
        };
        s.onHartCmd[246] = [this](CmdCtrlBlock& block) {
            block.m_Status = protocolStatus;
            SharedMuxParameters().MuxProtocol = protocol;
        };
        s.onPacket = [](const Bytes& request) {
            // Element 0 is the data count; then six-byte entries.
            Bytes reply{0, 0, 0};
            // A request entry has six bytes, the long address and one more. The bound on at + 6
            // drops an incomplete entry at the end.
            for (std::size_t at = 1; at + 6 <= request.size(); at += 6) {
                // Reverses AddressOf: the shift binds tighter than the or, so bytes 1 and 44 give
                // 300 again.
                const int n = request[at + 3] << 8 | request[at + 4];
                reply.insert(reply.end(), request.begin() + static_cast<long>(at),
                             request.begin() + static_cast<long>(at) + 5);
                // Completes an 11-byte record: five address bytes, then these six. The channel and
                // the polling address sit at offsets 7 and 8, between marker values that would
                // show up if a reader were off by one.
                reply.insert(reply.end(), {0xEE, 0xA1, static_cast<std::uint8_t>(ChannelOf(n)),
                                           static_cast<std::uint8_t>(PollingOf(n)), 0xA2, 0xEE});
            }
            // Counts the two status bytes as well. The largest batch of 22 records gives 2 + 22 *
            // 11 = 244, which still fits in the count byte.
            reply[0] = static_cast<std::uint8_t>(reply.size() - 1);
            return RecordingMuxServer::PacketResult{0, reply};
        };
    }
};

class CPFMuxConnectionTest : public MuxServerFixture {
protected:
    CPFMuxConnection m_mux;
};

// ---- connect and identify

TEST_F(CPFMuxConnectionTest, ConnectDeviceTakesTheLongAddressFromAUsableChannelReply) {
    // The channel-status reply decides the result, not the connect before it: a timeout there
    // followed by a usable reply gives 0. A negative command status is returned as it is (-3),
    // while status 0, response code 64 or a reply that is too short gives -4. Response code 8 is a
    // warning and lets the address through.
    struct Case {
        const char* name;
        std::int32_t status;
        int responseCode;
        int dataBytes;  // data bytes of the channel-status reply in "Packet"
        std::int16_t connectError;
        std::int16_t error;
    };
    const Case cases[] = {
        {"answered", 1, 0, 9, 0, 0},
        {"answered with a warning", 1, 8, 12, 0, 0},
        {"the earlier connect failed", 1, 0, 9, kPfTimeout, 0},
        {"an error response code", 1, 64, 9, 0, -4},
        {"a reply too short for the address", 1, 0, 8, 0, -4},
        {"no answer", -3, 0, 9, 0, -3},
        {"nothing completed", 0, 0, 9, 0, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Server().connectResults = {{c.connectError, 0x11}};
        Server().onHartCmd[129] = [&c](CmdCtrlBlock& block) {
            auto& p = SharedMuxParameters();
            // The third argument of ConnectDevice, 6, has to be bound as the channel before
            // command 129 goes out.
            EXPECT_EQ(p.ChannelNum, 6);
            block.m_Status = c.status;
            block.m_RspWord = c.responseCode << 8;
            p.Packet = {};
            // The count includes the two status bytes, so the data starts at Packet[3]. The
            // address fills data bytes 4 to 8, which makes nine the shortest usable reply.
            p.Packet[0] = static_cast<std::uint8_t>(c.dataBytes + 2);
            // The full address is written in all rows, so in the short one the count byte is the
            // sole sign that the last address byte did not come.
            const Bytes data{9, 9, 9, 9, 0xA5, 0x05, 0x01, 0x02, 0x03, 7, 7, 7};
            std::copy(data.begin(), data.end(), p.Packet.begin() + 3);
        };
        std::int16_t error = 77;
        std::int16_t status = 0;
        m_mux.ConnectDevice(4, 5, 6, 7, &error, &status);
        Calls expected{"SetMuxAddress(4,5,6)", "MuxCommand(1)", "SetPFPassThrough(0)",
                       "HartCmd(106)",         "Connect",       "HartCmd(0)",
                       "HartCmd(129)",         "MuxCommand(0)", "SetPFPassThrough(1)"};
        // The long address is sent after pass-through is on again, and only on success; the two
        // switches are reset in the failing rows too.
        if (c.error == 0) {
            expected.push_back("SetLongAddress(A505010203)");
        }
        EXPECT_EQ(Server().calls, expected);
        EXPECT_EQ(error, c.error);
        // The status of the connect is handed through in all rows, whatever the channel reply
        // brought.
        EXPECT_EQ(status, 0x11);
    }
}

TEST_F(CPFMuxConnectionTest, IdentifyMuxChecksTheIdentity) {
    struct Case {
        const char* name;
        std::uint8_t manufacturerId, deviceType;
        std::int16_t connectError;
        std::int16_t error;
        Calls middle;
    };
    // A failed connect keeps its own code. A wrong identity becomes -11 and is noticed after
    // command 13, so command 48 goes only to a multiplexer that was accepted.
    const Case cases[] = {
        {"P+F 2700-G", 93, 230, 0, 0, {"HartCmd(0)", "HartCmd(13)", "HartCmd(48)"}},
        {"another multiplexer", 64, 21, 0, -11, {"HartCmd(0)", "HartCmd(13)"}},
        {"no answer", 93, 230, kPfTimeout, kPfTimeout, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Params().MuxNode = 3;
        Params().SubNode = 1;
        Params().Loop = 2;
        PfModel model;
        model.manufacturerId = c.manufacturerId;
        model.deviceType = c.deviceType;
        model.Install(Server());
        Server().connectResults = {{c.connectError, 0}};
        std::vector<int> showErrors;
        for (const int command : {0, 13, 106}) {
            auto answer = Server().onHartCmd[command];
            Server().onHartCmd[command] = [answer, &showErrors](CmdCtrlBlock& block) {
                showErrors.push_back(block.m_ShowErrors);
                // The model has no hook for command 106, so the copy is empty there, and calling
                // an empty std::function would throw.
                if (answer) {
                    answer(block);
                }
            };
        }
        std::int16_t error = 55;
        std::int16_t status = 0;
        m_mux.IdentifyMux(&error, &status);
        Calls expected{"MuxCommand(1)", "SetPFPassThrough(0)", "SetMuxAddress(3,1,2)",
                       "HartCmd(106)", "Connect"};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), {"MuxCommand(0)", "SetPFPassThrough(1)"});
        EXPECT_EQ(Server().calls, expected);
        EXPECT_EQ(error, c.error);
        if (c.connectError == 0) {
            // The values follow the order of sending, commands 106, 0 and 13, so errors are shown
            // from the tag command on.
            EXPECT_EQ(showErrors, (std::vector<int>{0, 0, 1}));
        }
    }
}

// ---- settings

TEST_F(CPFMuxConnectionTest, SettersWriteTheirParameterToTheMultiplexer) {
    struct Case {
        const char* name;
        std::function<void(CPFMuxConnection&)> set;
        Calls calls;
        std::function<bool(const MuxParameters&)> holds;
    };
    // Reading the parameters also turns pass-through off and on again, whereas the setters below
    // switch the command target alone.
    const Calls read{"MuxCommand(1)", "SetPFPassThrough(0)", "HartCmd(128)", "MuxCommand(0)",
                     "SetPFPassThrough(1)"};
    const Case cases[] = {
        {"master mode",
         [](auto& m) { m.SetMasterMode(1); },
         {"MuxCommand(1)", "HartCmd(151)", "MuxCommand(0)"},
         [](const MuxParameters& p) { return p.MasterMode == 1; }},
        {"retry count with the busy retry count",
         [](auto& m) { m.SetRetryCount(4); },
         {"MuxCommand(1)", "HartCmd(145)", "MuxCommand(0)"},
         [](const MuxParameters& p) { return p.RetryCount == 4 && p.BusyRetryCount == 9; }},
        {"search method",
         [](auto& m) { m.SetSearchMethod(2); },
         {"MuxCommand(1)", "HartCmd(153)", "MuxCommand(0)"},
         [](const MuxParameters& p) { return p.SearchMethod == 2; }},
        {"scanning off",
         [](auto& m) { m.SetScanOption(0); },
         {"MuxCommand(1)", "HartCmd(149)", "MuxCommand(0)"},
         [](const MuxParameters& p) { return p.ScanOperation == 0 && p.ScanCmd == 1; }},
        {"scanning with command 7",
         [](auto& m) { m.SetScanOption(7); },
         {"MuxCommand(1)", "HartCmd(149)", "HartCmd(147)", "MuxCommand(0)"},
         [](const MuxParameters& p) { return p.ScanOperation == 1 && p.ScanCmd == 7; }},
        {"read parameters", [](auto& m) { m.ReadMuxParameters(); }, read,
         [](const MuxParameters&) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Command 145 carries the busy retry count along with the retry count, so SetRetryCount
        // must leave the bound 9 as it is.
        Params().BusyRetryCount = 9;
        std::vector<int> showErrors;
        for (int command : {128, 145, 147, 149, 151, 153}) {
            Server().onHartCmd[command] = [&showErrors](CmdCtrlBlock& block) {
                showErrors.push_back(block.m_ShowErrors);
            };
        }
        c.set(m_mux);
        EXPECT_EQ(Server().calls, c.calls);
        EXPECT_TRUE(c.holds(Params()));
        // True for an empty list as well; the exact comparison of the calls is what shows that the
        // commands were sent.
        EXPECT_TRUE(std::all_of(showErrors.begin(), showErrors.end(), [](int v) { return v; }));
    }
}

TEST_F(CPFMuxConnectionTest, ThePreambleCountIsKeptInTheSettingsFile) {
    TempFolder folder;
    const auto settings = folder.Path() / "KVSettings.ini";
    // The settings path belongs to the whole process, so it is saved here and put back at the end.
    // The checks in between are non-fatal, so a failed one still reaches that last line.
    const auto previous = GetSettingsPath();
    SetSettingsPath(settings);

    // Starting from 0 shows that the 3 below comes from the read, which falls back to it when the
    // file does not exist.
    Params().PreambleCount = 0;
    m_mux.ReadPreambleSetting();
    EXPECT_EQ(Params().PreambleCount, 3);
    EXPECT_FALSE(std::filesystem::exists(settings));  // nothing written back

    m_mux.SetPreambleCount(5);
    EXPECT_EQ(Server().calls, (Calls{"MuxCommand(1)", "HartCmd(59)", "MuxCommand(0)"}));
    EXPECT_EQ(kv::platform::GetPrivateProfileString("PFMux", "NumResponsePreambles", "", settings),
              "5");
    Params().PreambleCount = 0;
    // The derived connection has to read the value its base class stored, so both share one key in
    // the settings file.
    CElconMuxConnection().ReadPreambleSetting();
    EXPECT_EQ(Params().PreambleCount, 5);
    SetSettingsPath(previous);
}

TEST_F(CPFMuxConnectionTest, EachFamilyAcceptsItsOwnIdentitiesAndAnswersItsOptions) {
    struct Family {
        const char* name;
        // Held through the base class, so the identity and option checks run the overrides of the
        // derived connections.
        std::unique_ptr<CPFMuxConnection> connection;
        std::vector<std::pair<int, int>> accepted;
        bool oneDevice, multidrop;
    };
    Family families[] = {
        {"P+F", std::make_unique<CPFMuxConnection>(), {{93, 230}}, false, false},
        {"MTL-AMS", std::make_unique<CMTLAmsMuxConnection>(), {{64, 21}, {64, 22}}, true, true},
        {"Elcon", std::make_unique<CElconMuxConnection>(), {{73, 237}, {93, 239}}, true, true},
    };
    for (auto& f : families) {
        SCOPED_TRACE(f.name);
        for (int manufacturer = 0; manufacturer < 256; ++manufacturer) {
            for (int type = 0; type < 256; ++type) {
                // Manufacturer 93 occurs in two families and the type tells them apart: 230
                // belongs to the first and 239 to the last.
                const bool expected =
                    std::find(f.accepted.begin(), f.accepted.end(),
                              std::make_pair(manufacturer, type)) != f.accepted.end();
                ASSERT_EQ(f.connection->IsExpectedMux(static_cast<std::uint8_t>(manufacturer),
                                                      static_cast<std::uint8_t>(type)),
                          expected)
                    << manufacturer << "/" << type;
            }
        }
        EXPECT_FALSE(f.connection->SupportsScanAgeTime());
        EXPECT_EQ(f.connection->SupportsOneDevice(), f.oneDevice);
        EXPECT_EQ(f.connection->SupportsMultidrop(), f.multidrop);
    }
}

// ---- records

TEST(CPFMuxRecordsTest, ADeviceListReplyHoldsItsWholeAddresses) {
    struct Case {
        const char* name;
        int byteCount;
        int addresses;
    };
    // A reply has two status bytes and a 16-bit value before the addresses, so the first whole
    // address needs 4 + 5 = 9 bytes. With 17 bytes 13 are left, which is two addresses and three
    // bytes that must be dropped.
    const Case cases[] = {
        {"status bytes only", 2, 0},
        {"the 16-bit value only", 4, 0},
        {"a short address", 8, 0},
        {"one", 9, 1},
        {"two", 14, 2},
        {"two and a part", 17, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes counted(static_cast<std::size_t>(c.byteCount) + 1);
        counted[0] = static_cast<std::uint8_t>(c.byteCount);
        // Index 5 is the first address byte, after the count byte and the four leading ones. The
        // bound keeps 5 + i on or before the last element, so byteCount 8 writes four bytes and 9
        // writes a complete address.
        for (int i = 0; i + 5 <= c.byteCount; ++i) {
            counted[static_cast<std::size_t>(5 + i)] = static_cast<std::uint8_t>(0x10 + i);
        }
        auto frame = CountedFrame(counted);
        CPFMuxConnection::InstrumentList list(1);  // appended to, not replaced
        EXPECT_EQ(CPFMuxConnection::UnpackInstrumentRecords(frame, list), c.addresses);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(1 + c.addresses));
        if (c.addresses > 0) {
            EXPECT_EQ(list[1].m_LongAddress, (LongAddress{0x10, 0x11, 0x12, 0x13, 0x14}));
            EXPECT_EQ(list[1].m_Channel, 0);
            EXPECT_EQ(list[1].m_PollingAddress, 0);
        }
        if (c.addresses > 1) {
            EXPECT_EQ(list[2].m_LongAddress, (LongAddress{0x15, 0x16, 0x17, 0x18, 0x19}));
        }
    }
}

TEST(CPFMuxRecordsTest, InstrumentRequestsCarryAtMost22Entries) {
    CPFMuxConnection::InstrumentList list;
    for (int n = 0; n < 45; ++n) {
        CInstrumentStaticData entry;
        entry.m_LongAddress = AddressOf(n);
        list.push_back(entry);
    }
    std::vector<int> counts;
    for (std::size_t first = 0; first < list.size();) {
        CHartDataFrameEx request;
        const int packed = CPFMuxConnection::PackInstrumentRecords(list, first, request);
        // Six bytes per entry, so a full batch of 22 is 132 bytes long.
        EXPECT_EQ(request.GetRqstLength(), packed * 6);
        const auto* data = request.GetRqstData();
        // The first entry must be the one at the start position: 0, 22 and then 44 appear in the
        // last address byte, followed by the entry's sixth byte, which is 0.
        EXPECT_EQ(Bytes(data, data + 6),
                  (Bytes{0x80 | 37, 5, 0, 0, static_cast<std::uint8_t>(first), 0}));
        counts.push_back(packed);
        // The caller moves on by the number packed, so a start inside the list has to yield at
        // least one entry or this loop would not end.
        first += static_cast<std::size_t>(packed);
    }
    EXPECT_EQ(counts, (std::vector<int>{22, 22, 1}));
    CHartDataFrameEx past;
    // A start equal to the size is allowed and packs nothing.
    EXPECT_EQ(CPFMuxConnection::PackInstrumentRecords(list, 45, past), 0);
    // A list of exactly one full batch checks the limit from the other side, with no entry left
    // over.
    list.resize(22);
    CHartDataFrameEx exact;
    EXPECT_EQ(CPFMuxConnection::PackInstrumentRecords(list, 0, exact), 22);
}

TEST(CPFMuxRecordsTest, AnInstrumentDataReplyHoldsItsWholeRecords) {
    struct Case {
        const char* name;
        int byteCount;
        int records;
    };
    const Case cases[] = {
        {"status bytes only", 2, 0},
        {"one", 13, 1},
        {"two", 24, 2},
        // 22 = 22 / 11 would be two records, but only 20 data bytes came.
        {"two short of the second", 22, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes reply{static_cast<std::uint8_t>(c.byteCount), 0, 0};
        // Each data byte holds its own offset, so the values expected below are also the positions
        // read: the address at 0 to 4, then 6, 7, 8 and 9. Offsets 5 and 10 are skipped.
        for (int i = 0; i < c.byteCount - 2; ++i) {
            reply.push_back(static_cast<std::uint8_t>(i));
        }
        CHartDataFrameEx frame{KvVariant(reply)};
        CPFMuxConnection::InstrumentList list;
        EXPECT_EQ(CPFMuxConnection::UnpackLongRecords(frame, list), c.records);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(c.records));
        if (c.records > 0) {
            const auto& r = list[0];
            EXPECT_EQ(r.m_LongAddress, (LongAddress{0, 1, 2, 3, 4}));
            EXPECT_EQ(r.m_Aux1, 6);
            EXPECT_EQ(r.m_Channel, 7);
            EXPECT_EQ(r.m_PollingAddress, 8);
            EXPECT_EQ(r.m_Aux2, 9);
        }
        if (c.records > 1) {
            // The second record begins at offset 11, so its channel is 11 + 7 = 18 and its polling
            // address 11 + 8 = 19.
            EXPECT_EQ(list[1].m_LongAddress, (LongAddress{11, 12, 13, 14, 15}));
            EXPECT_EQ(list[1].m_Channel, 18);
            const CInstrumentStaticData copy(list[1]);
            EXPECT_EQ(copy.m_PollingAddress, 19);
        }
    }
}

TEST_F(CPFMuxConnectionTest, ALongAddressSetsTheBoundIdentity) {
    Params().DeviceID = 0x7F000000;
    CPFMuxConnection::SetDeviceAddress({0xA6, 0x05, 0x12, 0x34, 0x56});
    // 0xA6 without its top bit is 0x26; the bit belongs to the address on the wire and not to the
    // manufacturer number.
    EXPECT_EQ(Params().MfgID, 0x26);
    EXPECT_EQ(Params().DeviceType, 0x05);
    EXPECT_EQ(Params().DeviceID, 0x7F123456u);  // the highest byte stays
    EXPECT_TRUE(Server().calls.empty());
}

// ---- the scan

class PfScanTest : public MuxServerFixture {
protected:
    void Fresh() override {
        MuxServerFixture::Fresh();
        m_model = PfModel{};
        m_recorder.progress.clear();
        m_recorder.found.clear();
        // Attached again on each reset, because a test may have put another connection into m_mux.
        // Such a test has to assign it before calling Fresh().
        m_recorder.AttachTo(*m_mux);
        m_mux->SetNodeMask(0b11);  // nodes 0 and 1; the multiplexer answers at 1
    }
    CKvHartDeviceException Scan() {
        // Overwrites the hooks each time, so tests that replace one call DiscoverDevices
        // themselves.
        m_model.Install(Server());
        try {
            m_mux->DiscoverDevices();
        } catch (const CKvHartDeviceException& e) {
            return e;
        }
        return CKvHartDeviceException(0);
    }
    // The calls after the first one equal to `call`.
    Calls CallsAfter(const std::string& call) const {
        const auto& calls = m_server_calls();
        const auto at = std::find(calls.begin(), calls.end(), call);
        // An absent call gives an empty list, so comparing with a non-empty one also proves that
        // the call was made.
        return at == calls.end() ? Calls{} : Calls(at + 1, calls.end());
    }
    // Lets the const helpers reach the server through the fixture's non-const accessor; they only
    // read the calls.
    const Calls& m_server_calls() const { return const_cast<PfScanTest*>(this)->Server().calls; }
    std::vector<std::size_t> PacketEntries() {
        std::vector<std::size_t> entries;
        for (const auto& request : Server().packetRequests) {
            // The first byte counts the bytes after it, six for each entry, so 132 means 22
            // entries.
            EXPECT_EQ(request.size(), std::size_t{request[0]} + 1);
            entries.push_back(request[0] / 6u);
        }
        return entries;
    }

    std::unique_ptr<CPFMuxConnection> m_mux = std::make_unique<CPFMuxConnection>();
    PfModel m_model;
    ScanRecorder m_recorder;
};

TEST_F(PfScanTest, FortyFiveInstrumentsAreAskedForInBatchesOf22And22And1) {
    m_model.instruments = 45;
    const auto end = Scan();
    EXPECT_EQ(end.GetErrorCode(), 0) << end.GetErrorMessage();
    EXPECT_EQ(PacketEntries(), (std::vector<std::size_t>{22, 22, 1}));
    // 45 addresses at two a reply take 22 full replies and a last one with a single address.
    EXPECT_EQ(Server().CallsStartingWith("HartCmd(130)").size(), 23u);  // two addresses a reply
    ASSERT_EQ(m_recorder.found.size(), 46u);
    EXPECT_EQ(m_recorder.found[0].kind, 1);
    EXPECT_EQ(m_recorder.found[0].tag, "PFMUX");
    EXPECT_EQ(m_recorder.found[0].manufacturer, ManufacturerName(93));
    for (int n = 0; n < 45; ++n) {
        SCOPED_TRACE(n);
        const auto& f = m_recorder.found[static_cast<std::size_t>(n + 1)];
        EXPECT_EQ(f.kind, 0);
        EXPECT_EQ(f.node, 1);
        EXPECT_EQ(f.subNode, 0);
        EXPECT_EQ(f.loop, PfModel::ChannelOf(n));
        // The instrument-data reply held n % 3 as the polling address, yet the found entry reports
        // 0.
        EXPECT_EQ(f.pollingAddress, 0);
        EXPECT_EQ(f.tag, "I" + std::to_string(n));
        EXPECT_EQ(f.manufacturer, ManufacturerName(37));  // the top bit of the address dropped
        EXPECT_EQ(f.deviceType, DeviceTypeName(37, 5));
        EXPECT_EQ(f.deviceId, static_cast<std::uint32_t>(n));
    }
    EXPECT_EQ(m_mux->GetDeviceFound(), 1);
    EXPECT_EQ(m_recorder.progress.back(),
              "Node=1 0 " + std::to_string(PfModel::ChannelOf(44)) + " 0");
    const auto& calls = Server().calls;
    // A finished scan leaves pass-through at 0, whereas ConnectDevice and IdentifyMux end with it
    // at 1.
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"MuxCommand(0)", "SetPFPassThrough(0)"}));
    // Each instrument is reached by its long address and polling address.
    const auto visit = CallsAfter("SendCommandPacket(131)");
    // 0x2C is 44, the last instrument, so this shows that the visits reach the end of the third
    // batch.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "SetLongAddress(A5050000"
                        "2C)"),
              calls.end());
    EXPECT_FALSE(visit.empty());
}

TEST_F(PfScanTest, AListOfNoInstrumentsReportsTheNodeAndSendsNothingElse) {
    m_model.instruments = 0;
    Scan();
    ASSERT_EQ(m_recorder.found.size(), 1u);
    EXPECT_EQ(m_recorder.found[0].kind, 1);
    // With a count of 0 neither a list request nor a packet may follow. The multiplexer is still
    // reported, but the flag checked next stays 0 because no instrument was reached.
    EXPECT_EQ(CallsAfter("HartCmd(128)"), (Calls{"MuxCommand(0)", "SetPFPassThrough(0)"}));
    EXPECT_EQ(m_mux->GetDeviceFound(), 0);
}

TEST_F(PfScanTest, ABusyMultiplexerIsWaitedForOnTheClockAndAskedAgain) {
    struct Case {
        const char* name;
        int busyAnswers;
        std::size_t packetsSent;
        std::size_t instrumentsVisited;
    };
    // A busy answer costs one wait and normally one more packet: two busy answers give three
    // packets and then all three instruments. The limit is the first packet and three retries, so
    // four busy answers use them up and no instrument of the batch is visited.
    const Case cases[] = {
        {"once", 1, 2, 3},
        {"twice", 2, 3, 3},
        // After three retries the batch is given up and the scan goes on.
        {"four times", 4, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        kv::platform::FakeTimeSource clock;
        // Declared after the clock, so it is destroyed before the clock it refers to.
        kv::platform::ScopedTimeSource installed(clock);
        m_model.instruments = 3;
        for (int i = 0; i < c.busyAnswers; ++i) {
            Server().packetResults.push_back({kMuxBusy, {}});
        }
        // The scan blocks while it waits on the fake clock, so it needs its own thread and this
        // one moves the time.
        std::thread scan([this] { Scan(); });
        for (int i = 0; i < c.busyAnswers; ++i) {
            // The time may move only after the scan has begun to wait; an earlier advance would
            // not count towards its 3000 ms.
            ASSERT_TRUE(clock.WaitForWaiters(1));
            clock.Advance(std::chrono::milliseconds{2999});
            EXPECT_EQ(clock.PendingWaiters(), 1u);  // 3000 ms, not less
            clock.Advance(std::chrono::milliseconds{1});
        }
        // The requests and the recorder are written by the scan thread, so they are read only
        // after the join.
        scan.join();
        EXPECT_EQ(Server().packetRequests.size(), c.packetsSent);
        EXPECT_EQ(m_recorder.found.size(), 1 + c.instrumentsVisited);
        std::string busy = "Node=1 0 0 0";
        for (int i = 0; i < c.busyAnswers; ++i) {
            // The note is added once per wait and the earlier ones stay, so the second wait shows
            // it twice after the node text.
            busy += "  Mux Is Busy";
            EXPECT_NE(std::find(m_recorder.progress.begin(), m_recorder.progress.end(), busy),
                      m_recorder.progress.end())
                << busy;
        }
    }
}

TEST_F(PfScanTest, ADeviceListThatStopsGrowingEndsTheListPhaseWithANote) {
    m_model.instruments = 3;
    m_model.listed = 5;  // the multiplexer counts two instruments it does not list
    const auto end = Scan();
    EXPECT_EQ(end.GetErrorCode(), 0);
    EXPECT_EQ(Server().CallsStartingWith("HartCmd(130)").size(), 3u);  // 2, 1, then none
    EXPECT_NE(std::find(m_recorder.progress.begin(), m_recorder.progress.end(),
                        "Node=1 0 0 0  Mux listed 3 of 5 devices"),
              m_recorder.progress.end());
    // The scan goes on with the three instruments it did get instead of giving up the node.
    EXPECT_EQ(PacketEntries(), (std::vector<std::size_t>{3}));
    EXPECT_EQ(m_recorder.found.size(), 4u);
}

TEST_F(PfScanTest, AFailingDeviceListIsAskedABoundedNumberOfTimesAndNeverReparsed) {
    m_model.instruments = 3;
    m_model.Install(Server());
    // "Packet" holds an older reply with two addresses; every list request now fails.
    const Bytes stale{14, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    std::copy(stale.begin(), stale.end(), Params().Packet.begin());
    Server().onHartCmd[130] = [](CmdCtrlBlock& block) { block.m_Status = kPfTimeout; };
    m_mux->DiscoverDevices();
    EXPECT_EQ(Server().CallsStartingWith("HartCmd(130)").size(), 4u);  // the first and 3 more
    EXPECT_TRUE(Server().packetRequests.empty());
    EXPECT_NE(std::find(m_recorder.progress.begin(), m_recorder.progress.end(),
                        "Node=1 0 0 0  Mux listed 0 of 3 devices"),
              m_recorder.progress.end());
}

TEST_F(PfScanTest, AMultiplexerOfAnotherIdentityEndsTheScanWithCode1) {
    m_model.manufacturerId = 64;
    m_model.deviceType = 21;
    const auto end = Scan();
    EXPECT_EQ(end.GetErrorCode(), 1);
    EXPECT_EQ(end.GetErrorMessage(),
              "Expected P+F 2700-G MUX, MfgID=93. typeID 230.; found Mfg= 64, Type=21");
    EXPECT_EQ(end.GetManufacturerIdFound(), 64);
    EXPECT_EQ(end.GetDeviceTypeFound(), 21);
    // Leaving because of a wrong identity turns pass-through back on, and the exception comes
    // before the final reset to 0 that other scans show.
    EXPECT_EQ(CallsAfter("HartCmd(0)"), (Calls{"MuxCommand(0)", "SetPFPassThrough(1)"}));
}

TEST_F(PfScanTest, AnInstrumentWithoutTagReplyEndsTheScanByItsConnectError) {
    struct Case {
        std::int16_t connectError;
        int code;
    };
    // The tag reply fails in all four rows; the connect result picks the code. -7 gives 3, -8
    // gives 2, and the rest, even a connect that went well with 0, gives 4.
    for (const auto& c : {Case{-7, 3}, Case{-8, 2}, Case{0, 4}, Case{-3, 4}}) {
        SCOPED_TRACE(c.connectError);
        Fresh();
        m_model.instruments = 2;
        m_model.instrumentConnectError = c.connectError;
        m_model.instrumentTagStatus = -3;
        const auto end = Scan();
        EXPECT_EQ(end.GetErrorCode(), c.code);
        EXPECT_EQ(end.GetErrorMessage(), "Node=1 0 0 0");  // instrument 0 on channel 0
        const auto& calls = Server().calls;
        // Unlike the identity error, a scan that ends at an instrument has both switches at 0
        // before the exception gets out.
        EXPECT_EQ(Calls(calls.end() - 2, calls.end()),
                  (Calls{"MuxCommand(0)", "SetPFPassThrough(0)"}));
    }
}

TEST_F(PfScanTest, AStopBeforeTheScanShowsTheFirstNodeAndResetsTheSwitches) {
    m_mux->SetStopRequest(1);
    Scan();
    EXPECT_EQ(m_recorder.progress, (std::vector<std::string>{"Node=0 0 0 0"}));
    // No command is sent, and still both switches are put into the state in which a scan leaves
    // them.
    EXPECT_EQ(Server().calls, (Calls{"MuxCommand(0)", "SetPFPassThrough(0)"}));
}

TEST_F(PfScanTest, AStopDuringTheListSkipsTheLaterPhasesButResetsTheSwitches) {
    m_model.instruments = 6;
    m_model.Install(Server());
    auto answer = Server().onHartCmd[130];
    Server().onHartCmd[130] = [answer, this](CmdCtrlBlock& block) {
        answer(block);
        // Six instruments at two a reply would need three requests. The stop is set during the
        // first, so the remaining two must not follow.
        m_mux->SetStopRequest(1);
    };
    m_mux->DiscoverDevices();
    // The first pair ends the list phase, which turns pass-through on; the second pair is the
    // reset at the end of the scan.
    EXPECT_EQ(CallsAfter("HartCmd(130)"), (Calls{"MuxCommand(0)", "SetPFPassThrough(1)",
                                                 "MuxCommand(0)", "SetPFPassThrough(0)"}));
    EXPECT_EQ(m_recorder.found.size(), 1u);
}

// ---- the AMS protocol check of the MTL-AMS and Elcon connections

TEST_F(PfScanTest, TheAmsConnectionsRefuseAnotherProtocolOnlyWhenItIsNamed) {
    struct Case {
        const char* name;
        // A factory instead of an object, since the rows are const and the connection has to be
        // moved into m_mux.
        std::function<std::unique_ptr<CPFMuxConnection>()> make;
        std::uint8_t manufacturerId, deviceType;
        std::int32_t protocolStatus;
        std::uint8_t protocol;
        int code;
    };
    // A reply that names another protocol ends the scan with code 5, but a command 246 that fails
    // (-3) is let through and the scan goes on. The base connection does not ask, so protocol 0
    // has no effect in its row.
    const Case cases[] = {
        {"AMS answers Cornerstone", [] { return std::make_unique<CMTLAmsMuxConnection>(); }, 64, 21,
         1, 0, 5},
        {"AMS answers AMS", [] { return std::make_unique<CMTLAmsMuxConnection>(); }, 64, 22, 1, 1,
         0},
        {"AMS does not answer", [] { return std::make_unique<CMTLAmsMuxConnection>(); }, 64, 21, -3,
         0, 0},
        {"Elcon answers Cornerstone", [] { return std::make_unique<CElconMuxConnection>(); }, 73,
         237, 1, 0, 5},
        {"P+F is not asked", [] { return std::make_unique<CPFMuxConnection>(); }, 93, 230, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_mux = c.make();
        // After the new connection is in place, so that the recorder and the node mask are set on
        // it and not on the one it replaced.
        Fresh();
        // Without instruments an accepted scan ends after the multiplexer, which is the one entry
        // expected below.
        m_model.instruments = 0;
        m_model.manufacturerId = c.manufacturerId;
        m_model.deviceType = c.deviceType;
        m_model.protocolStatus = c.protocolStatus;
        m_model.protocol = c.protocol;
        const auto end = Scan();
        EXPECT_EQ(end.GetErrorCode(), c.code);
        if (c.code == 5) {
            EXPECT_EQ(end.GetErrorMessage(), "Expected the AMS Protocol.");
            EXPECT_EQ(end.GetManufacturerIdFound(), c.manufacturerId);
            EXPECT_EQ(end.GetDeviceTypeFound(), c.deviceType);
            EXPECT_EQ(CallsAfter("HartCmd(246)"), (Calls{"MuxCommand(0)", "SetPFPassThrough(1)"}));
        } else {
            EXPECT_EQ(m_recorder.found.size(), 1u);
        }
        // The row name picks the expected number of protocol requests: none for the base
        // connection and one for the two derived ones, whether or not it was answered.
        EXPECT_EQ(Server().CallsStartingWith("HartCmd(246)").size(),
                  std::string(c.name).rfind("P+F", 0) == 0 ? 0u : 1u);
    }
}

}  // namespace
}  // namespace kv::devframework::test
