/*
 * Packs and unpacks commands through tables chosen by device type and revision, with variables
 * bound by name as source and target. A case selects the tables, sets the block parameter, binds
 * its variables and runs one command word. Packing is judged by the recorded frame, unpacking by
 * reading the variables back. The order matters, because binding goes through the address table
 * that the selected tables return. Two parameterized tests run the case lists, and a separate test
 * checks the log lines of a short reply.
 */
#include "tables/TablePacker.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BindingReset.h"
#include "HexBytes.h"
#include "RecordingFrameBuilder.h"
#include "line/PackedAscii.h"
#include "tables/DeviceTables.h"
#include "tables/ParamAddressTable.h"
#include "tables/ParamType.h"
#include "tables/ReplyReader.h"

namespace kv::hartio::test {
namespace table_packer_test {

// Or-ed into a command word to ask for the block form of the command: 0x100 | 128 is expected to
// go out as command 128, with the block number taken from SetBlockParameter.
constexpr int kBlockFlag = 0x100;
constexpr int kAllVersions = 99999;

// Variables bound by name, each in a slot of its own large enough for any type; a test reads
// them back as the type it bound.
class Variables {
public:
    // Only the reference is kept, so the tables must outlive this object.
    explicit Variables(const DeviceTables& tables) : m_tables(tables) {}

    // Copies the raw bytes in host byte order, so T must be trivially copyable and no larger than
    // a slot. The type given here must suit what the table says about the name, as the slot itself
    // records no type.
    template <class T>
    void Bind(std::string_view name, const T& value) {
        std::uint8_t* slot = NewSlot(name);
        std::memcpy(slot, &value, sizeof value);
    }
    // Copies no terminator. The zeros already in the slot end the text, which must therefore stay
    // shorter than the slot.
    void BindText(std::string_view name, std::string_view text) {
        std::uint8_t* slot = NewSlot(name);
        std::memcpy(slot, text.data(), text.size());
    }
    void BindBytes(std::string_view name, const std::vector<std::uint8_t>& bytes) {
        std::memcpy(NewSlot(name), bytes.data(), bytes.size());
    }
    // Copying out with memcpy avoids reading the byte array through a pointer of another type. T
    // must match the type that was bound.
    template <class T>
    T Get(std::string_view name) const {
        T value;
        std::memcpy(&value, Slot(name), sizeof value);
        return value;
    }
    // Reads up to the first zero byte, so it also shows whether unpacking ended the text in the
    // right place.
    std::string Text(std::string_view name) const {
        return reinterpret_cast<const char*>(Slot(name));
    }
    std::vector<std::uint8_t> Bytes(std::string_view name, std::size_t n) const {
        return {Slot(name), Slot(name) + n};
    }

private:
    struct NamedSlot {
        std::string name;
        std::array<std::uint8_t, 260> bytes{};
    };
    // The address table is given the slot's address and size, so the slot must not move
    // afterwards. Binding a name again adds a second slot, while Slot keeps returning the first
    // one; bind a name once per case.
    std::uint8_t* NewSlot(std::string_view name) {
        auto& slot = m_slots.emplace_back(std::make_unique<NamedSlot>());
        slot->name = name;
        // Texts end where the test's characters end.
        slot->bytes.fill(0);
        (void)m_tables.Addresses()->Bind(name, slot->bytes.data(), slot->bytes.size());
        return slot->bytes.data();
    }
    const std::uint8_t* Slot(std::string_view name) const {
        for (const auto& slot : m_slots) {
            if (slot->name == name) {
                return slot->bytes.data();
            }
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so a zeroed buffer
        // is returned for the caller to read from.
        ADD_FAILURE() << "not bound: " << name;
        static const std::array<std::uint8_t, 260> kNone{};
        return kNone.data();
    }

    const DeviceTables& m_tables;
    // Holding pointers keeps the slots in place when the vector grows; slots stored by value would
    // move and leave the bound addresses dangling.
    std::vector<std::unique_ptr<NamedSlot>> m_slots;
};

std::vector<std::uint8_t> Join(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One command to pack. The command and data fields are compared only when the expected result is
// Built; in the other cases their values have no effect on the test.
struct PackCase {
    const char* name;
    int deviceType;
    int revision;
    int word;
    int block;
    std::function<void(Variables&)> bind;
    PackResult result;
    std::uint8_t command;
    std::vector<std::uint8_t> data;
};

// Expected data is in wire order, high byte first. Unbound means that a variable the request needs
// was not bound, while NotPackable covers undefined commands and blocks and a name the table
// lacks.
const std::vector<PackCase> kPackCases = {
    {"PollingAddress", 0, 5, 6, 0, [](Variables& v) { v.Bind<std::uint8_t>("PollingAddress", 5); },
     PackResult::Built, 6, Hex("05")},
    {"UnboundRequest", 0, 5, 6, 0, [](Variables&) {}, PackResult::Unbound, 6, {}},
    {"UndefinedCommand", 0, 5, 99, 0, [](Variables&) {}, PackResult::NotPackable, 0, {}},
    {"NameTheTableLacks",
     200,
     5,
     128,
     0,
     [](Variables& v) { v.Bind<std::uint8_t>("ByteCount", 1); },
     PackResult::NotPackable,
     128,
     {}},
    {"ByteAndUnsignedByte", 202, 6, 6, 0,
     [](Variables& v) {
         v.Bind<std::uint8_t>("PollingAddress", 3);
         v.Bind<std::uint8_t>("LoopCurrentMode", 1);
     },
     PackResult::Built, 6, Hex("03 01")},
    {"TextsAndDate", 0, 5, 18, 0,
     [](Variables& v) {
         // Packed ASCII puts four characters in three bytes, so a tag of 8 characters takes 6
         // bytes and a descriptor of 16 takes 12. With the 3 date bytes the request is 21 bytes
         // long.
         v.BindText("Tag", "TT-101");
         v.BindText("Descriptor", "FEED PUMP");
         v.BindBytes("Date", Hex("1F 0C 7B"));
     },
     PackResult::Built, 18,
     Join({PackAscii("TT-101", 8), PackAscii("FEED PUMP", 16), Hex("1F 0C 7B")})},
    {"SixteenBitsAndBytes", 202, 6, 248, 0,
     [](Variables& v) {
         // 0x1234 leaves as 12 34 whatever the host's byte order, while the sixteen option bytes
         // go out in the order they are stored.
         v.Bind<std::uint16_t>("Key", 0x1234);
         v.BindBytes("OptionConfig", Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
     },
     PackResult::Built, 248, Hex("12 34 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F")},
    {"Int16Values", 201, 5, 173, 0,
     [](Variables& v) {
         for (const char* name : {"P", "I", "D", "PAdj", "Beta", "Damping", "PosComp"}) {
             v.Bind<std::int16_t>(name, 1);
         }
         // The one negative value shows the sign surviving and the field's place: -2 is FF FE, the
         // last pair of the request.
         v.Bind<std::int16_t>("DeadZone", -2);
     },
     PackResult::Built, 173, Hex("00 01 00 01 00 01 00 01 00 01 00 01 00 01 FF FE")},
    {"BlockReadAsksForTheValueBytes", 201, 5, kBlockFlag | 128, 4,
     [](Variables& v) {
         // A block read sends the block number and the size of its values, not the values
         // themselves: 4 + 1 + 4 bytes give 9, hence 04 09. The variables must still be bound, as
         // the next case shows.
         v.Bind<float>("SmoothTime", 1.0F);
         v.Bind<std::uint8_t>("ValidationCount", 2);
         v.Bind<std::uint32_t>("Deadband", 3);
     },
     PackResult::Built, 128, Hex("04 09")},
    {"BlockReadWithAnUnboundValue",
     201,
     5,
     kBlockFlag | 128,
     4,
     [](Variables& v) { v.Bind<float>("SmoothTime", 1.0F); },
     PackResult::Unbound,
     128,
     {}},
    {"BlockReadCountsTextsByCharacters", 201, 5, kBlockFlag | 128, 55,
     [](Variables& v) { v.BindText("Tag", "X"); }, PackResult::Built, 128, Hex("37 08")},
    {"BlockWriteSendsTheValues", 201, 5, kBlockFlag | 129, 4,
     [](Variables& v) {
         // A block write sends the block number and then the values in table order: 1.0 is 3F 80
         // 00 00, the count is 02, and the 32-bit value follows high byte first.
         v.Bind<float>("SmoothTime", 1.0F);
         v.Bind<std::uint8_t>("ValidationCount", 2);
         v.Bind<std::uint32_t>("Deadband", 0x01020304);
     },
     PackResult::Built, 129, Hex("04 3F 80 00 00 02 01 02 03 04")},
    {"BlockWriteOfTheServersOwnValues", 201, 5, kBlockFlag | 129, 255, [](Variables&) {},
     PackResult::Built, 129, Hex("FF 00 43 01 00 00 00")},
    {"BlockWriteOf24Bits", 201, 5, kBlockFlag | 129, 48,
     [](Variables& v) { v.Bind<std::int32_t>("SensorSerialNumber", -2); }, PackResult::Built, 129,
     Hex("30 FF FF FE")},
    {"BlockWriteOfInt16Array", 201, 5, kBlockFlag | 129, 76,
     [](Variables& v) {
         // Each element is swapped to wire order on its own and the array order is kept. Block 76
         // is 4C, followed by 16 bytes.
         v.Bind<std::array<std::int16_t, 8>>("LinearCor0", {1, -1, 2, 3, 4, 5, 6, 0x7FFF});
     },
     PackResult::Built, 129, Hex("4C 00 01 FF FF 00 02 00 03 00 04 00 05 00 06 7F FF")},
    {"UndefinedBlock",
     201,
     5,
     kBlockFlag | 128,
     200,
     [](Variables&) {},
     PackResult::NotPackable,
     128,
     {}},
};

// The reset is a fixture member, so it is constructed before the test body creates its tables and
// destroyed after they are gone.
class TablePackTest : public ::testing::TestWithParam<PackCase> {
protected:
    BindingReset m_reset;
};

TEST_P(TablePackTest, BuildsTheRequestFromTheBoundVariables) {
    const PackCase& c = GetParam();
    DeviceTables tables;
    tables.Select(c.deviceType, kAllVersions, c.revision, {});
    tables.SetBlockParameter(c.block);
    Variables variables(tables);
    c.bind(variables);
    RecordingFrameBuilder frame;
    EXPECT_EQ(TablePacker(tables, {}).PackData(c.word, frame), c.result);
    // A refused request must not finish a frame, and a built one must finish it exactly once.
    EXPECT_EQ(frame.finished, c.result == PackResult::Built ? 1 : 0);
    if (c.result == PackResult::Built) {
        EXPECT_EQ(frame.command, c.command);
        // Comparing hex texts makes a failure print readable bytes.
        EXPECT_EQ(ToHex(frame.data), ToHex(c.data));
    }
}

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pack, TablePackTest, ::testing::ValuesIn(kPackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One reply to unpack. The reply field holds the data alone; the test puts the count and status
// bytes in front of it. The check runs whatever the result was, so it can also show what a stopped
// unpack left behind.
struct UnpackCase {
    const char* name;
    int deviceType;
    int revision;
    int word;
    int block;
    std::vector<std::uint8_t> reply;
    std::function<void(Variables&)> bind;
    UnpackResult result;
    std::function<void(const Variables&)> check;
};

// Variables start with values that differ from the expected ones, so a store that did not happen
// shows up. Where a value must stay untouched, its starting value is what the check looks for.
const std::vector<UnpackCase> kUnpackCases = {
    {"IdentityIntoBoundVariables", 0, 5, 0, 0, Hex("FE 26 C9 05 07 03 02 01 00 AB CD EF"),
     [](Variables& v) {
         v.Bind<std::uint8_t>("MfgID", 0);
         v.Bind<std::uint8_t>("DeviceType", 0);
         v.Bind<std::uint8_t>("CmdRev", 0);
         v.Bind<std::int32_t>("DeviceID", 0);
     },
     UnpackResult::Done,
     [](const Variables& v) {
         EXPECT_EQ(v.Get<std::uint8_t>("MfgID"), 0x26);
         EXPECT_EQ(v.Get<std::uint8_t>("DeviceType"), 0xC9);
         EXPECT_EQ(v.Get<std::uint8_t>("CmdRev"), 7);
         // The last three bytes AB CD EF fill a 32-bit variable without sign extension; extended,
         // the value would be negative.
         EXPECT_EQ(v.Get<std::int32_t>("DeviceID"), 0xABCDEF);
     }},
    {"UnsignedAndSigned24Bits", 200, 5, 14, 0, Hex("FF FF FE 07"),
     [](Variables& v) {
         v.Bind<std::int32_t>("TSerial", 0);
         v.Bind<std::uint8_t>("TUnits", 0);
     },
     UnpackResult::Done,
     [](const Variables& v) {
         // This 24-bit field is signed: FF FF FE becomes -2 and not 16777214.
         EXPECT_EQ(v.Get<std::int32_t>("TSerial"), -2);
         EXPECT_EQ(v.Get<std::uint8_t>("TUnits"), 7);
     }},
    {"UnboundValuesAreDropped", 0, 5, 1, 0, Hex("07 41 20 00 00"),
     [](Variables& v) { v.Bind<float>("PVar", 0.0F); }, UnpackResult::Done,
     [](const Variables& v) { EXPECT_EQ(v.Get<float>("PVar"), 10.0F); }},
    {"ShortReplyLeavesTheRestAlone", 0, 5, 3, 0, Hex("40 A0 00 00 07 42"),
     [](Variables& v) {
         // The reply holds a whole float (40 A0 00 00 is 5.0), one byte, and a single byte of the
         // next float. That incomplete float is not stored, nor is anything after it, yet the
         // result is still Done.
         v.Bind<float>("Sig", 0.0F);
         v.Bind<std::uint8_t>("PUnits", 0);
         v.Bind<float>("PVar", 99.0F);
         v.Bind<std::uint8_t>("SUnits", 55);
     },
     UnpackResult::Done,
     [](const Variables& v) {
         EXPECT_EQ(v.Get<float>("Sig"), 5.0F);
         EXPECT_EQ(v.Get<std::uint8_t>("PUnits"), 7);
         EXPECT_EQ(v.Get<float>("PVar"), 99.0F);
         EXPECT_EQ(v.Get<std::uint8_t>("SUnits"), 55);
     }},
    {"StopsAtANameTheTableLacks", 101, 6, 15, 0, Hex("01 02 03 44 00 00 00 00 00 00 00"),
     [](Variables& v) {
         v.Bind<std::uint8_t>("AlarmCode", 0);
         v.Bind<std::uint8_t>("TransferFunc", 0);
         v.Bind<std::uint8_t>("Units", 0);
         // Values ahead of the unknown name are stored and stay stored; this one keeps its 77
         // because unpacking stops before reaching it.
         v.Bind<std::int16_t>("Damping15", 77);
     },
     UnpackResult::UnknownName,
     [](const Variables& v) {
         EXPECT_EQ(v.Get<std::uint8_t>("AlarmCode"), 1);
         EXPECT_EQ(v.Get<std::uint8_t>("TransferFunc"), 2);
         EXPECT_EQ(v.Get<std::uint8_t>("Units"), 3);
         EXPECT_EQ(v.Get<std::int16_t>("Damping15"), 77);
     }},
    {"TextsAndDate", 0, 5, 13, 0,
     Join({PackAscii("TT-101", 8), PackAscii("FEED PUMP", 16), Hex("1F 0C 7B")}),
     [](Variables& v) {
         // Twelve characters are longer than the eight that arrive, so the check passes only if a
         // terminator is written after the unpacked text. The blanks that pad the text are kept.
         v.BindText("Tag", "xxxxxxxxxxxx");
         v.BindText("Descriptor", "");
         v.BindBytes("Date", Hex("00 00 00"));
     },
     UnpackResult::Done,
     [](const Variables& v) {
         EXPECT_EQ(v.Text("Tag"), "TT-101  ");
         EXPECT_EQ(v.Text("Descriptor"), "FEED PUMP       ");
         EXPECT_EQ(ToHex(v.Bytes("Date", 3)), "1F 0C 7B");
     }},
    {"PacketTakesTheWholeCountedReply", 93, 5, 129, 0, Hex("03 AA BB CC"),
     [](Variables& v) { v.BindBytes("Packet", std::vector<std::uint8_t>(kPacketStorage, 0x55)); },
     UnpackResult::Done,
     [](const Variables& v) {
         // The packet starts with the counted reply's own header: 4 data bytes plus 2 status bytes
         // give the count 06, then 00 00, then the data. The 55 bytes behind it show that nothing
         // is written past the reply.
         EXPECT_EQ(ToHex(v.Bytes("Packet", 9)), "06 00 00 03 AA BB CC 55 55");
     }},
    {"PacketOfAReplyWithoutData", 93, 5, 130, 0, Hex(""),
     [](Variables& v) { v.BindBytes("Packet", std::vector<std::uint8_t>(kPacketStorage, 0x55)); },
     UnpackResult::Done,
     [](const Variables& v) { EXPECT_EQ(ToHex(v.Bytes("Packet", 4)), "02 00 00 55"); }},
    {"SixteenBitValues", 201, 5, 212, 0, Hex("3F 80 00 00 01 02 FF FE 40 00 00 00"),
     [](Variables& v) {
         v.Bind<float>("PositionErrorBand", 0.0F);
         v.Bind<std::int16_t>("PositionTime1", 0);
         v.Bind<std::int16_t>("PositionTime2", 0);
         v.Bind<float>("NearPosition", 0.0F);
     },
     UnpackResult::Done,
     [](const Variables& v) {
         EXPECT_EQ(v.Get<float>("PositionErrorBand"), 1.0F);
         EXPECT_EQ(v.Get<std::int16_t>("PositionTime1"), 0x0102);
         EXPECT_EQ(v.Get<std::int16_t>("PositionTime2"), -2);
         EXPECT_EQ(v.Get<float>("NearPosition"), 2.0F);
     }},
    {"BlockReadStoresEveryValue", 201, 5, kBlockFlag | 128, 4, Hex("3F 80 00 00 02 00 00 01 00"),
     [](Variables& v) {
         // The reply to a block read carries the values alone: 4 + 1 + 4 bytes, with no block
         // number in front.
         v.Bind<float>("SmoothTime", 0.0F);
         v.Bind<std::uint8_t>("ValidationCount", 0);
         v.Bind<std::uint32_t>("Deadband", 0);
     },
     UnpackResult::Done,
     [](const Variables& v) {
         EXPECT_EQ(v.Get<float>("SmoothTime"), 1.0F);
         EXPECT_EQ(v.Get<std::uint8_t>("ValidationCount"), 2);
         EXPECT_EQ(v.Get<std::uint32_t>("Deadband"), 256U);
     }},
    {"BlockReadOfInt16Array", 201, 5, kBlockFlag | 128, 76,
     Hex("00 01 FF FF 00 02 00 03 00 04 00 05 00 06 7F FF"),
     [](Variables& v) { v.Bind<std::array<std::int16_t, 8>>("LinearCor0", {}); },
     UnpackResult::Done,
     [](const Variables& v) {
         const auto values = v.Get<std::array<std::int16_t, 8>>("LinearCor0");
         EXPECT_EQ(values[0], 1);
         EXPECT_EQ(values[1], -1);
         EXPECT_EQ(values[7], 0x7FFF);
     }},
    {"ShortBlockRead", 201, 5, kBlockFlag | 128, 4, Hex("3F 80 00 00 02 00"),
     [](Variables& v) {
         v.Bind<float>("SmoothTime", 0.0F);
         v.Bind<std::uint8_t>("ValidationCount", 0);
         // Six bytes cover the float, the count and one byte of this 32-bit value, which therefore
         // keeps its 9.
         v.Bind<std::uint32_t>("Deadband", 9);
     },
     UnpackResult::Done,
     [](const Variables& v) {
         EXPECT_EQ(v.Get<std::uint8_t>("ValidationCount"), 2);
         EXPECT_EQ(v.Get<std::uint32_t>("Deadband"), 9U);
     }},
    {"BlockReadWithAnUnboundValue", 201, 5, kBlockFlag | 128, 4, Hex("3F 80 00 00 02 00 00 00 00"),
     [](Variables& v) { v.Bind<float>("SmoothTime", 0.0F); }, UnpackResult::Failed,
     [](const Variables&) {}},
    {"BlockWriteReadsNothing", 201, 5, kBlockFlag | 129, 4, Hex("3F 80 00 00 02 00 00 00 00"),
     [](Variables& v) { v.Bind<float>("SmoothTime", 5.0F); }, UnpackResult::Done,
     [](const Variables& v) { EXPECT_EQ(v.Get<float>("SmoothTime"), 5.0F); }},
    {"UndefinedCommand", 0, 5, 99, 0, Hex("01"), [](Variables&) {}, UnpackResult::Failed,
     [](const Variables&) {}},
};

// Has the same member as the packing fixture, for the same lifetime around the tables.
class TableUnpackTest : public ::testing::TestWithParam<UnpackCase> {
protected:
    BindingReset m_reset;
};

TEST_P(TableUnpackTest, StoresTheReplyInTheBoundVariables) {
    const UnpackCase& c = GetParam();
    DeviceTables tables;
    tables.Select(c.deviceType, kAllVersions, c.revision, {});
    tables.SetBlockParameter(c.block);
    Variables variables(tables);
    c.bind(variables);
    // The counted reply around the data: byte count, response code 0, device status 0.
    std::vector<std::uint8_t> counted{static_cast<std::uint8_t>(c.reply.size() + 2), 0, 0};
    counted.insert(counted.end(), c.reply.begin(), c.reply.end());
    const std::span<const std::uint8_t> whole(counted);
    // The reader gets the data without the three header bytes, and the whole counted reply for
    // packet variables. Both spans point into counted, which must stay alive and unchanged while
    // the reader is used.
    ReplyReader reply(whole.subspan(3), whole);
    EXPECT_EQ(TablePacker(tables, {}).UnpackData(c.word, reply), c.result);
    c.check(variables);
}

INSTANTIATE_TEST_SUITE_P(Unpack, TableUnpackTest, ::testing::ValuesIn(kUnpackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TablePacker, ShortReplyIsLogged) {
    BindingReset reset;
    DeviceTables tables;
    tables.Select(0, kAllVersions, 5, {});
    std::vector<std::string> lines;
    const TablePacker packer(tables, [&lines](std::string_view l) { lines.emplace_back(l); });
    // Two bytes are half of the command's first float, enough to make the reply short.
    const auto data = Hex("40 A0");
    ReplyReader reply(data);
    EXPECT_EQ(packer.UnpackData(3, reply), UnpackResult::Done);
    // The whole list is compared, so an extra line, another order or a missing line end fails the
    // test.
    EXPECT_EQ(lines, (std::vector<std::string>{"UnpackData: cmd = 3\r\n",
                                               "UnpackData: short reply to cmd 3\r\n"}));
}

}  // namespace table_packer_test
}  // namespace kv::hartio::test
