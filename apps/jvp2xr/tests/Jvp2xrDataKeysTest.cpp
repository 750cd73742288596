/*
 * Checks that the device's state survives a trip through its key=value data file and that each
 * direction converts values as expected. State lives in process-wide globals: the bound parameter
 * store, the monitor values and the three signature records. A test sets these or writes file
 * text, runs the writer or the reader, and then compares globals or raw key texts. The writer also
 * changes bound values before saving, so expected state has to be captured after the write, and
 * the globals must be reset before loading or leftovers would hide a key that was not read.
 */
#include "datafile/Jvp2xrDataKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "ScratchEnvironment.h"
#include "datafile/KeyedDataFile.h"
#include "helpers/Jvp2xrBound.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {
namespace data_keys_test {

// The globals outlive a test, so the fixture resets them on both sides: before, so that a test
// does not depend on what ran earlier, and after, so that its values do not reach the next one.
class Jvp2xrDataKeysTest : public ::testing::Test {
protected:
    Jvp2xrDataKeysTest() {
        ResetJvp2xr();
        ResetMonitorState();
        // The signature records are a global of their own and are cleared separately from the
        // parameter store and the monitor state.
        ReportSignatureRecords() = {};
    }
    ~Jvp2xrDataKeysTest() override {
        ResetJvp2xr();
        ResetMonitorState();
        ReportSignatureRecords() = {};
    }
    std::filesystem::path File() const { return m_scratch.Root() / "device.dp2"; }
    void WriteText(const std::string& text) const {
        // Opening the stream truncates the file, so a test can write several texts in turn. The
        // stream closes on return, which puts the text on disk before the reader opens it.
        std::ofstream out(File());
        out << text;
    }
    static void SetText(const char* name, const std::string& text) {
        // Zeroing the full width first removes the tail of a longer earlier text. The copy has no
        // bound of its own, so the text must not be longer than the field.
        std::memset(BoundBytes(name), 0, Jvp2xr().parameters.Width(name));
        std::memcpy(BoundBytes(name), text.data(), text.size());
    }
    // Looks up the raw text of a key without going through ReadDeviceDataKeys, so a format error
    // in the writer cannot be cancelled out by a matching one in the reader.
    std::string Value(const char* key) const { return kv::appkit::ReadDataValue(File(), key); }

    kv::hartio::test::ScratchEnvironment m_scratch;
};

// A device state that touches every kind of key.
void FillDataKeysDevice() {
    Jvp2xrGlobals& g = Jvp2xr();
    SetBound<std::uint8_t>("DeviceType", 202);
    SetBound<std::uint8_t>("MfgID", 0x61);
    g.boundValues.HWRev = 3;
    SetBound<std::uint8_t>("SWRev", 7);
    SetBound<std::uint8_t>("TXRev", 12);
    // Fits the 24 bits the reader keeps, and appears in the file in decimal as 1193046.
    g.boundValues.DeviceID = 0x123456;
    g.boundValues.AssyNumber = 654321;
    g.boundValues.Custom = {10, 20, 30, 40, 255, 255, 255, 255, 255, 255,
                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    g.boundValues.Damping = 0xFFFE;  // -2 as the file's signed number
    // The writer derives the raw DeadZone from this percentage: 1.0 is saved as 163.
    g.frameworkGlobals.DeadZonePercent = 1.0F;
    SetBound<float>("Pos", 42.5F);
    SetBound<float>("Sig", 12.25F);
    SetBound<std::uint8_t>("ConfigFlags2", 0x35);
    SetBound<std::uint8_t>("Switch1Type", 3);
    SetBound<std::uint8_t>("Switch1Dir", 1);
    SetBound<float>("Switch2Value", 95.5F);
    SetBound<std::int32_t>("Cycles", 1234567);
    SetBound<std::int16_t>("RawSignal", -1200);
    // Lies above the signed 16-bit maximum of 32767; treated as signed it would be saved as -5536
    // instead of 60000.
    SetBound<std::uint16_t>("IPOutput", 60000);
    SetBound<std::int16_t>("Temp", 2345);
    // The store holds tenths, so 23 is saved as 2.300000.
    SetBound<std::uint16_t>("ResponseOpen", 23);
    SetBound<float>("PositionTime1", 1.5F);
    SetBound<std::uint8_t>("PosErr2Enable", 1);
    SetBound<std::int16_t>("P", -300);
    SetBound<float>("OpenStopPercentage", 98.0F);
    SetBound<float>("URV", 20.0F);
    SetBound<std::uint8_t>("PresUnits", 7);
    SetBound<float>("Pres", 55.0F);
    SetBound<float>("Pres2", 33.0F);
    SetBound<float>("SupplyPresF", 80.0F);
    // With 0x21 the device counts as having a pressure sensor, so Pres is kept on saving; 0x20
    // would have it cleared. Byte 7, set next, is saved under ConfigOptionEx6 as 153.
    BoundBytes("OptionConfig")[0] = 0x21;
    BoundBytes("OptionConfig")[7] = 0x99;
    BoundBytes("Date")[0] = 5;
    BoundBytes("Date")[1] = 12;
    // The year is stored as years since 1900, so 109 is saved as 2009.
    BoundBytes("Date")[2] = 109;
    Monitor().setpointPercent = 33.5F;
    Monitor().pressureSlope = 0.25F;
    Monitor().pressureOffset = -1.5F;
}

// Every variable of the program's store, in binding order.
std::vector<std::vector<std::uint8_t>> DataKeysStoreBytes() {
    std::vector<std::vector<std::uint8_t>> bytes;
    // Copies the raw bytes behind each binding, so two snapshots can be compared bit for bit
    // without knowing the type of each variable. A difference shows up at the index of its
    // binding.
    for (const kv::devframework::BoundParameter& p : Jvp2xr().parameters.Bindings()) {
        const auto* at = static_cast<const std::uint8_t*>(p.address);
        bytes.emplace_back(at, at + p.size);
    }
    return bytes;
}

TEST_F(Jvp2xrDataKeysTest, SaveThenLoadGivesTheSameValues) {
    FillDataKeysDevice();
    SetText("Tag", "VALVE 7");
    SetText("LongTag", "A LONG TAG OF THE VALVE");
    SetText("Descriptor", "FEED WATER");
    SetText("Message", "CHECKED IN MAY");
    ReportSignatureRecords().current = {{1, 2, 3}, -40, 200, 9};
    ReportSignatureRecords().saved.signature.fill(255);
    ReportSignatureRecords().baseline = {{0, 0, 7}, 10, 20, 3};
    WriteDeviceDataKeys(File());

    // What the writer set first and what the sheet then holds are the saved state.
    const std::vector<std::vector<std::uint8_t>> store = DataKeysStoreBytes();
    // These framework values and the signature records are copied here as well because they are
    // compared separately from the store snapshot.
    const auto framework = Jvp2xr().boundValues;
    const ReportSignatures records = ReportSignatureRecords();
    const float deadZonePercent = Jvp2xr().frameworkGlobals.DeadZonePercent;

    // Without these resets the checks below would pass on the values still in memory, even if the
    // reader did nothing.
    ResetJvp2xr();
    ResetMonitorState();
    ReportSignatureRecords() = {};
    ReadDeviceDataKeys(File());

    EXPECT_EQ(Jvp2xr().parameters.Text("Tag"), "VALVE 7");
    EXPECT_EQ(Jvp2xr().parameters.Text("LongTag"), "A LONG TAG OF THE VALVE");
    EXPECT_EQ(Jvp2xr().parameters.Text("Message"), "CHECKED IN MAY");
    EXPECT_EQ(Bound<std::uint8_t>("ConfigFlags2"), 0x35);
    EXPECT_EQ(Bound<std::int16_t>("RawSignal"), -1200);
    EXPECT_EQ(Bound<std::uint16_t>("ResponseOpen"), 23);
    EXPECT_EQ(Bound<float>("Pres"), 55.0F);
    EXPECT_EQ(Bound<float>("QV"), 33.0F) << "Pressure2 is also the fourth variable";
    EXPECT_EQ(BoundByte("Date", 2), 109);
    EXPECT_EQ(Jvp2xr().boundValues.DeviceID, framework.DeviceID);
    EXPECT_EQ(Jvp2xr().boundValues.AssyNumber, framework.AssyNumber);
    EXPECT_EQ(Jvp2xr().boundValues.Custom, framework.Custom);
    EXPECT_EQ(Jvp2xr().boundValues.Damping, framework.Damping);
    EXPECT_EQ(Jvp2xr().boundValues.DeadZone, framework.DeadZone);
    EXPECT_EQ(Jvp2xr().boundValues.HWRev, 3);
    EXPECT_FLOAT_EQ(Jvp2xr().frameworkGlobals.DeadZonePercent, deadZonePercent);
    EXPECT_EQ(Jvp2xr().characterizationIndex, 3) << "bits 4..6 of ConfigFlags2";
    // Built from HWRev 3, TXRev 12 and SWRev 7, giving 31207.
    EXPECT_EQ(Jvp2xr().firmwareNumber, 3 * 10000 + 12 * 100 + 7);
    EXPECT_FLOAT_EQ(Monitor().setpointPercent, 33.5F);
    EXPECT_FLOAT_EQ(Monitor().pressureSlope, 0.25F);
    EXPECT_FLOAT_EQ(Monitor().pressureOffset, -1.5F);
    EXPECT_EQ(ReportSignatureRecords(), records);
    // Every value the file carries is back; OpenStopAdj also sets the units (percent, mA).
    SetBound<std::uint8_t>("PosUnits", 0);
    SetBound<std::uint8_t>("SignalUnits", 0);
    // The reader copies Pressure2 into QV and Pressure3 into TV, which the snapshot does not have.
    // From here on, such side effects of loading are set back to the zeros of the snapshot so that
    // the rest of the store can be compared byte for byte.
    SetBound<float>("QV", 0.0F);
    SetBound<float>("TV", 0.0F);
    SetBound<std::int16_t>("LowerSpringRangeScaled", 0);
    SetBound<std::int16_t>("UpperSpringRangeScaled", 0);
    // Loading leaves the current signature's speed here, 9 in this test, while the snapshot was
    // taken with the variable at zero.
    SetBound<std::uint8_t>("Speed", 0);
    std::memset(BoundBytes("SignatureIn"), 0, kSignatureBytes);
    EXPECT_EQ(DataKeysStoreBytes(), store);
}

TEST_F(Jvp2xrDataKeysTest, KeysAndFormatsAsWritten) {
    FillDataKeysDevice();
    SetBound<std::uint8_t>("DeviceType", kOlderDeviceType);
    BoundBytes("OptionConfig")[0] = 0x20;  // no pressure sensor
    // Signature bytes are saved as three decimal digits each, so 1, 22, 255 become 001022255, and
    // the 18 bytes fill 54 characters with the unset ones as 000.
    ReportSignatureRecords().saved = {{1, 22, 255}, -5, 300, 4};
    WriteDeviceDataKeys(File());
    const std::pair<const char*, std::string> cases[] = {
        {"DeviceType", "202"},  // the older positioner's type is saved as this one's
        {"Date", "05122009"},
        {"AssemblyNumber", "654321"},
        {"DeviceID", "1193046"},
        {"Position", "42.500000"},
        {"Cycles", "1234567"},
        {"IPOutput", "60000"},
        {"Damping", "-2"},
        {"ResponseOpen", "2.300000"},
        {"CurveForge", "010020030040255255255255255255255255255255255255255255255255"},
        {"DeadZone", "163"},
        {"OpenStopAdj", "98.0"},
        {"URV", "20.0"},
        {"Pressure", "0.000000"},  // no sensor: the pressure is cleared first
        {"PositionManual", "33.500000"},
        {"SavedSignature", "001022255000000000000000000000000000000000000000000000"},
        {"LowerSavedSpringRange", "-5"},
        {"UpperSavedSpringRange", "300"},
        {"SavedSpeed", "4"},
        {"Signature", std::string(54, '0')},
        {"ConfigOption", "32"},
        {"ConfigOptionEx6", "153"},
        {"PressureOffset", "-1.500000"},
    };
    for (const auto& [key, value] : cases) {
        EXPECT_EQ(Value(key), value) << key;
    }
    // The writer clears the bound pressure itself, not just the text it puts in the file.
    EXPECT_EQ(Bound<float>("Pres"), 0.0F);
    // Saving also leaves the raw dead zone it derived from the percentage in the bound values.
    EXPECT_EQ(Jvp2xr().boundValues.DeadZone, 163);
}

TEST_F(Jvp2xrDataKeysTest, AnOlderPositionersFileIsConverted) {
    WriteText(
        "[TYPE]\r\nDevice=JVP2.0\r\n[DATA]\r\nTag=\"OLD\"\r\nDeviceType=201\r\n"
        "Switch1Type=131\r\nSwitch1Dir=0\r\nSwitch2Type=2\r\nSwitch2Dir=1\r\n"
        "LowTemperature=-12.5\r\nHighTemperature=60.25\r\nTemperature=21\r\n"
        "PosErrorTime=48\r\nPosErrorFailTime=-1\r\nPosErrorEnable=0\r\nPosError2Enable=1\r\n");
    // A preset that must be overwritten: the negative PosErrorFailTime yields 20.0, not the 3.0
    // already there.
    SetBound<float>("PositionTime2", 3.0F);
    ReadDeviceDataKeys(File());
    EXPECT_EQ(Bound<std::uint8_t>("DeviceType"), 202);
    // The older file packs type and direction into one number: 131 is 128 + 3, so the type is 3
    // and bit 7 gives direction 1. For the second switch, 2 has bit 7 clear, so its direction is 0
    // although the file's key says 1.
    EXPECT_EQ(Bound<std::uint8_t>("Switch1Type"), 3);
    EXPECT_EQ(Bound<std::uint8_t>("Switch1Dir"), 1) << "bit 7, not the Switch1Dir key";
    EXPECT_EQ(Bound<std::uint8_t>("Switch2Type"), 2);
    EXPECT_EQ(Bound<std::uint8_t>("Switch2Dir"), 0);
    // Older files hold temperatures in degrees and the store holds hundredths, so -12.5 becomes
    // -1250 and 21 becomes 2100.
    EXPECT_EQ(Bound<std::int16_t>("LowTemp"), -1250);
    EXPECT_EQ(Bound<std::int16_t>("HighTemp"), 6025);
    EXPECT_EQ(Bound<std::int16_t>("Temp"), 2100);
    // The older file's time is rescaled: 48 is loaded as 2.0. Its sign carries the enable flag, so
    // 48 switches the first alarm on against PosErrorEnable=0, and -1 switches the second off
    // against PosError2Enable=1.
    EXPECT_FLOAT_EQ(Bound<float>("PositionTime1"), 2.0F);
    EXPECT_EQ(Bound<std::uint8_t>("PosErr1Enable"), 1) << "from the sign, not the key";
    EXPECT_FLOAT_EQ(Bound<float>("PositionTime2"), 20.0F);
    EXPECT_EQ(Bound<std::uint8_t>("PosErr2Enable"), 0);
}

// Uses the same raw numbers as the older file, but with DeviceType 202. None may be converted
// here, since converting a current file would change its values on each load.
TEST_F(Jvp2xrDataKeysTest, ThisPositionersFileIsTakenAsWritten) {
    WriteText(
        "[DATA]\nDeviceType=202\nSwitch1Type=131\nSwitch1Dir=0\nTemperature=21\n"
        "PosErrorTime=48\nPosErrorEnable=0\n");
    ReadDeviceDataKeys(File());
    EXPECT_EQ(Bound<std::uint8_t>("Switch1Type"), 131);
    EXPECT_EQ(Bound<std::uint8_t>("Switch1Dir"), 0);
    EXPECT_EQ(Bound<std::int16_t>("Temp"), 21);
    EXPECT_FLOAT_EQ(Bound<float>("PositionTime1"), 48.0F);
    EXPECT_EQ(Bound<std::uint8_t>("PosErr1Enable"), 0);
}

TEST_F(Jvp2xrDataKeysTest, ReadConversions) {
    struct Case {
        const char* data;
        // A plain function pointer, so a check cannot capture anything and has to look at the
        // global state the reader left.
        void (*check)();
    };
    const Case cases[] = {
        {"Tag=\"T\"\n",
         [] { EXPECT_EQ(Jvp2xr().parameters.Text("LongTag"), "N/A") << "no LongTag key"; }},
        {"LongTag=\n", [] { EXPECT_EQ(Jvp2xr().parameters.Text("LongTag"), ""); }},
        {"CurveForge=010020000000030040\n",
         [] {
             // The digits split into the pairs 10,20 then 0,0 then 30,40. The zero pair is skipped
             // and does not leave a gap, so 30 and 40 move up to indexes 2 and 3.
             const auto& custom = Jvp2xr().boundValues.Custom;
             EXPECT_EQ(custom[0], 10);
             EXPECT_EQ(custom[1], 20);
             EXPECT_EQ(custom[2], 30);
             EXPECT_EQ(custom[3], 40);
             EXPECT_EQ(custom[4], 77) << "bytes beyond the pairs read keep their values";
         }},
        {"DeadZone=164\n",
         [] {
             EXPECT_EQ(Jvp2xr().boundValues.DeadZone, 164);
             // The reader derives the percentage from the raw value, the reverse of what the
             // writer does.
             EXPECT_FLOAT_EQ(Jvp2xr().frameworkGlobals.DeadZonePercent, 1.0F);
         }},
        {"OpenStopAdj=97.5\n",
         [] {
             EXPECT_FLOAT_EQ(Bound<float>("OpenStopPercentage"), 97.5F);
             EXPECT_EQ(Bound<std::uint8_t>("PosUnits"), 57);
             EXPECT_EQ(Bound<std::uint8_t>("SignalUnits"), 39);
         }},
        {"Pressure=12.5\nConfigOption=0\n",
         [] { EXPECT_EQ(Bound<float>("Pres"), 0.0F) << "no pressure sensor"; }},
        {"Pressure=12.5\nConfigOption=2\n", [] { EXPECT_EQ(Bound<float>("Pres"), 12.5F); }},
        {"Pressure3=4.5\n",
         [] {
             EXPECT_EQ(Bound<float>("Pres3"), 4.5F);
             EXPECT_EQ(Bound<float>("TV"), 4.5F);
         }},
        {"AssemblyNumber=305419896\nDeviceID=4294967295\n",
         [] {
             // 305419896 is 0x12345678, so dropping the top byte leaves 0x345678.
             EXPECT_EQ(Jvp2xr().boundValues.AssyNumber, 0x345678U) << "low 24 bits";
             EXPECT_EQ(Jvp2xr().boundValues.DeviceID, 0xFFFFFFU);
         }},
        {"Date=31011999\n",
         [] {
             EXPECT_EQ(BoundByte("Date", 0), 31);
             EXPECT_EQ(BoundByte("Date", 1), 1);
             // 1999 is stored as 99, counted from 1900.
             EXPECT_EQ(BoundByte("Date", 2), 99);
         }},
        {"ResponseClosed=12.34\n", [] { EXPECT_EQ(Bound<std::uint16_t>("ResponseClosed"), 123); }},
    };
    for (const Case& c : cases) {
        // Each case starts from reset parameters. The curve bytes are then filled with 77 so that
        // bytes the reader leaves alone can be told from those it sets to zero.
        ResetJvp2xr();
        Jvp2xr().boundValues.Custom.fill(77);
        WriteText(std::string("[DATA]\n") + c.data);
        ReadDeviceDataKeys(File());
        SCOPED_TRACE(c.data);
        c.check();
    }
}

TEST_F(Jvp2xrDataKeysTest, LongTextsAreCutToTheirFields) {
    const std::string forty(40, 'W');
    WriteText("[DATA]\nTag=\"" + forty + "\"\nDescriptor=\"" + forty + "\"\nMessage=\"" + forty +
              forty + "\"\nLongTag=\"" + forty + "\"\n");
    SetBound<std::uint8_t>("DevOpMode", 0x5A);  // the field after LongTag's, no key of the file
    ReadDeviceDataKeys(File());
    EXPECT_EQ(BoundByte("DevOpMode"), 0x5A) << "LongTag stays inside its field";
    const std::pair<const char*, std::size_t> fields[] = {
        {"Tag", 8}, {"Descriptor", 16}, {"Message", 32}, {"LongTag", 32}};
    for (const auto& [name, width] : fields) {
        EXPECT_EQ(Jvp2xr().parameters.Text(name), std::string(width, 'W')) << name;
    }
}

TEST_F(Jvp2xrDataKeysTest, SignatureBlocksGoToTheirRecords) {
    WriteText(
        "[DATA]\nSignature=001002003\nLowerSpringRange=-3\nUpperSpringRange=30\nSpeed=5\n"
        "SavedSignature=100\nLowerSavedSpringRange=11\nSavedSpeed=6\n"
        "BaselineSignature=200201\nUpperBaselineSpringRange=22\n");
    ReadDeviceDataKeys(File());
    const ReportSignatures& records = ReportSignatureRecords();
    // Short digit strings are accepted: nine digits give three bytes, and the remaining signature
    // bytes are zero.
    EXPECT_EQ(records.current, (SignatureSummary{{1, 2, 3}, -3, 30, 5}));
    // UpperSavedSpringRange is absent from the file and must load as 0, not as the 30 read for the
    // current record. The baseline's missing lower range and speed follow the same rule, so no
    // value carries over from one block to the next.
    EXPECT_EQ(records.saved, (SignatureSummary{{100}, 11, 0, 6}));
    EXPECT_EQ(records.baseline, (SignatureSummary{{200, 201}, 0, 22, 0}));
    EXPECT_EQ(Bound<std::uint8_t>("Speed"), 5) << "the current record's speed is left bound";
}

}  // namespace data_keys_test
}  // namespace kv::jvp2xr
