// Signature record sets: the counts-to-pressure rule, signature texts, the older device data
// files' keys and slopes, records picked from diagnostic data files, and the device's current,
// saved and baseline signatures read from the simulated JVp4000 through the real server.

#include "diagnostics/SigRecordSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DgnTestFiles.h"
#include "DiagTestSupport.h"
#include "Jvp4000Model.h"
#include "MapRoundTrip.h"
#include "SimulatedLineFixture.h"
#include "datafile/DumpFile.h"
#include "diagnostics/HartDiagDevice.h"
#include "kv/hartsim/FaultInjector.h"

namespace kv::appkit::sig_record_sets_test {

namespace fs = std::filesystem;
using dgn_test_files::DgnHeader;
using dgn_test_files::DgnRecordLine;
using dgn_test_files::DgnValues;
using dgn_test_files::FirstRecordPicker;
using dgn_test_files::ScriptedDgnChooser;

using Floats = std::vector<float>;
// Travel in percent for nine points. The 18 counts of a signature make two strokes of nine, and
// both strokes are expected at these same positions.
const Floats kSigPositions{10, 20, 30, 40, 50, 60, 70, 80, 90};

// The first nine counts become the pressures in A1 and the last nine those in A3. A count is
// divided by 256, not 255: with springs 3 to 15, count 128 gives 3 + 12 x 128 / 256 = 9 exactly,
// and 255 gives 14.953125.
TEST(SigRecordSetsTest, CountsAreFractionsOfTheSpringRangeAtFixedPositions) {
    SignatureBytes counts{};
    counts.fill(0);
    for (std::size_t k = 9; k < counts.size(); ++k) {
        counts[k] = 255;
    }
    counts[4] = 128;
    const DiagCurveSet curves = SignatureCurves(counts, 3.0F, 15.0F);
    ASSERT_EQ(curves.A1.size(), 9U);
    EXPECT_EQ(curves.A1[0], 3.0F) << "count 0 is the lower end";
    EXPECT_EQ(curves.A1[4], 9.0F);
    for (float pressure : curves.A3) {
        EXPECT_FLOAT_EQ(pressure, 3.0F + 12.0F * 255.0F / 256.0F) << "255 stays below the top";
    }
    EXPECT_EQ(curves.A2, kSigPositions);
    EXPECT_EQ(curves.A4, kSigPositions);
}

// Fields are cut by width, not at blanks, so packed numbers still come apart: " 17255  0128" is
// read as " 17", "255", "  0" and "128". When the leading blanks are lost the length is no
// multiple of three, and the first field is the short one: the seven characters of "0255  1" give
// 0, 255 and 1.
TEST(SigRecordSetsTest, SignatureTextsOfThreeCharacterFields) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<int> want;  // the first counts; the rest are 0
    };
    const std::vector<Case> cases{
        {"whole",
         "  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17255",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 255}},
        {"a short field before a full one", " 17255  0128", {17, 255, 0, 128}},
        {"packed fields", "100200 10", {100, 200, 10}},
        {"fewer than 18", " 40 50", {40, 50}},
        {"leading blanks gone, as a settings file gives it", "0255  1", {0, 255, 1}},
        {"empty", "", {}},
        {"not a number ends the counts", "  7  x  9", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SignatureBytes counts = ParseSignatureText(c.text);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // Walking over the whole array, not just the wanted counts, also proves the tail:
            // after "  7  x  9" the 9 must not turn up in a later place.
            const int want = i < c.want.size() ? c.want[i] : 0;
            EXPECT_EQ(counts[i], want) << "count " << i;
        }
    }
}

// Fixture for the sources that are read from files. The services that would open dialogs are
// replaced by scripted answers, and the counters and recorded arguments let a test tell which
// dialog was asked and with what.
class SigRecordSetsFileTest : public ::testing::Test {
protected:
    SigRecordSetsFileTest() {
        // Scale and offset turn raw spring counts into pressure for the saved and baseline
        // signatures of a device data file: 1000 counts become 1000 x 0.004 + 1 = 5. The offset is
        // not zero on purpose, so leaving it out shows in the expected figures.
        Diagnostics().context.springRangeScale = 0.004F;
        Diagnostics().context.springRangeOffset = 1.0F;
        // An empty m_dumpAnswer plays the cancelled dialog, and a path plays the chosen file. The
        // lambda reads the member when it is called, so a test can change the answer between
        // loads.
        m_services.dumpChooser = [this](const FileChoice&) -> std::optional<std::string> {
            ++m_dumpAsked;
            return m_dumpAnswer;
        };
        m_services.dgnChooser = &m_dgnChooser;
        // The picker is called through the fixture's own object and not copied into the service,
        // so the kinds and tag it records, and its cancel switch, stay within reach of the test.
        m_services.pickRecord = [this](DgnFile& file, const std::string& tag,
                                       const std::string& kinds) {
            return m_picker(file, tag, kinds);
        };
    }

    // Puts the type section and the start of the data section in front, so callers pass only the
    // data keys. A second call with the same name replaces the earlier file, which the case loop
    // below relies on.
    fs::path WriteDump(const std::string& name, const std::string& data) {
        const fs::path path = m_scratch.Folder() / name;
        diag_test::DiagScratch::WriteFile(path, "[TYPE]\r\nDevice=TMR1.0\r\n[DATA]\r\n" + data);
        return path;
    }

    diag_test::DiagScratch m_scratch;
    SigRecordSetServices m_services;
    std::optional<std::string> m_dumpAnswer;
    int m_dumpAsked = 0;
    ScriptedDgnChooser m_dgnChooser;
    FirstRecordPicker m_picker;
};

// The three signatures of an older device data file, by device type and slope.
TEST_F(SigRecordSetsFileTest, OlderDeviceDataFilesBySourceAndDeviceType) {
    // The three signatures use different numbers under different key names, so a value taken from
    // the wrong group cannot pass. The baseline group has neither a speed nor a signature key,
    // hence speed -1 and counts of 0 in its case.
    const std::string keys =
        "Tag=DUMPTAG\r\nFLowerSpringRange=20\r\nFUpperSpringRange=70\r\n"
        "Speed=7\r\nSignature=  0255  1\r\n"
        "LowerSavedSpringRange=1000\r\nUpperSavedSpringRange=3000\r\n"
        "SavedSpeed=3\r\nSavedSignature= 10 20\r\n"
        "LowerBaselineSpringRange=500\r\nUpperBaselineSpringRange=2500\r\n";
    struct Case {
        const char* name;
        SigCurveSource source;
        // Types 201 and 202 use the slope and offset of the file, while 200 and 777 ignore them. A
        // slope of 0 is replaced by 0.01 but the offset still counts: 20 x 0.4 + 2 = 10.
        const char* typeAndSlope;  // DeviceType and the slope keys
        float lower;
        float upper;
        int speed;
        const char* kind;
        const char* title;
        int firstCount;  // counts[0] as the first pressure shows it
    };
    const std::vector<Case> cases{
        {"type 200 takes slope 0.01", SigCurveSource::DumpCurrent,
         "DeviceType=200\r\nPressureSlope=0.5\r\nPressureOffset=9\r\n", 8.0F, 28.0F, 7, "SIG-C",
         "Current", 0},
        {"type 201 takes its slope", SigCurveSource::DumpCurrent,
         "DeviceType=201\r\nPressureSlope=0.04\r\nPressureOffset=0.5\r\n", 2.5F, 7.5F, 7, "SIG-C",
         "Current", 0},
        {"type 202 takes its slope", SigCurveSource::DumpCurrent,
         "DeviceType=202\r\nPressureSlope=0.08\r\nPressureOffset=0\r\n", 1.0F, 3.5F, 7, "SIG-C",
         "Current", 0},
        {"type 202 with slope 0 takes 0.01", SigCurveSource::DumpCurrent,
         "DeviceType=202\r\nPressureSlope=0\r\nPressureOffset=2\r\n", 10.0F, 30.0F, 7, "SIG-C",
         "Current", 0},
        {"type 201 without slope takes 0.01", SigCurveSource::DumpCurrent, "DeviceType=201\r\n",
         8.0F, 28.0F, 7, "SIG-C", "Current", 0},
        {"another type takes 0.01", SigCurveSource::DumpCurrent,
         "DeviceType=777\r\nPressureSlope=0.5\r\n", 8.0F, 28.0F, 7, "SIG-C", "Current", 0},
        {"saved: scale and offset", SigCurveSource::DumpSaved, "DeviceType=201\r\n", 5.0F, 13.0F, 3,
         "SIG-S", "Saved", 10},
        {"baseline: no speed key", SigCurveSource::DumpBaseline, "DeviceType=201\r\n", 3.0F, 11.0F,
         -1, "SIG-F", "Baseline", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slope keys go after the common ones in the same data section, so each case changes only
        // the conversion and not the signature itself.
        m_dumpAnswer = WriteDump("case.dp2", keys + c.typeAndSlope).string();
        SigRecordSet set;
        ASSERT_EQ(LoadSigRecordSet(c.source, true, m_services, set), SigLoadOutcome::Loaded);
        EXPECT_EQ(set.source, static_cast<int>(c.source));
        EXPECT_NEAR(set.lowerSpring, c.lower, 1e-4);
        EXPECT_NEAR(set.upperSpring, c.upper, 1e-4);
        EXPECT_EQ(set.speedLevel, c.speed);
        EXPECT_EQ(set.kind, c.kind);
        EXPECT_EQ(set.title, c.title);
        EXPECT_EQ(set.tag, "DUMPTAG");
        EXPECT_EQ(set.date, "11/17/2005 18:05");
        ASSERT_EQ(set.curves.A1.size(), 9U);
        // For the saved case the first count is 10, so the first pressure is 5 + 8 x 10 / 256 =
        // 5.3125. In the other cases the count is 0 and the pressure equals the lower spring end.
        EXPECT_FLOAT_EQ(
            set.curves.A1[0],
            SignatureCountPressure(static_cast<std::uint8_t>(c.firstCount), c.lower, c.upper));
        EXPECT_EQ(set.curves.A2, kSigPositions);
        EXPECT_EQ(set.curves.A4, kSigPositions);
    }
}

TEST_F(SigRecordSetsFileTest, MissingKeysAndCancelledFileDialog) {
    m_dumpAnswer = WriteDump("bare.dp2", "DeviceType=201\r\n").string();
    SigRecordSet set;
    ASSERT_EQ(LoadSigRecordSet(SigCurveSource::DumpSaved, true, m_services, set),
              SigLoadOutcome::Loaded);
    EXPECT_EQ(set.speedLevel, -1);
    // The raw 0 still goes through scale and offset: 0 x 0.004 + 1 = 1. A missing key therefore
    // shows as the offset and not as zero pressure.
    EXPECT_EQ(set.lowerSpring, 1.0F) << "a missing spring key counts 0";
    EXPECT_EQ(set.curves.A1, Floats(9, 1.0F)) << "no signature numbers: every count 0";

    // Emptying the answer turns the same service into a cancelled dialog. StayOpen then has to
    // leave the caller's set as it was, with no curves filled in.
    m_dumpAnswer.reset();
    SigRecordSet untouched;
    EXPECT_EQ(LoadSigRecordSet(SigCurveSource::DumpCurrent, true, m_services, untouched),
              SigLoadOutcome::StayOpen);
    EXPECT_TRUE(untouched.curves.A1.empty());
}

// The set starts with an old title and curve, so the test shows that None clears what was there
// and still counts as Loaded, since choosing nothing is a valid choice.
TEST_F(SigRecordSetsFileTest, NoneGivesAnEmptySet) {
    SigRecordSet set;
    set.curves.A1 = {1, 2};
    set.title = "old";
    ASSERT_EQ(LoadSigRecordSet(SigCurveSource::None, true, m_services, set),
              SigLoadOutcome::Loaded);
    EXPECT_EQ(set.source, 0);
    EXPECT_TRUE(set.title.empty());
    EXPECT_EQ(set.curves, DiagCurveSet{});
    // Neither counter can go below zero, so a sum of 0 proves that both stayed at 0.
    EXPECT_EQ(m_dumpAsked + m_dgnChooser.asked, 0) << "no dialog for none";
}

// A record of a current file (kind 4) brings its own results; an older file's spring range is
// not available.
TEST_F(SigRecordSetsFileTest, RecordsOfDiagnosticDataFiles) {
    // The pairs carry, in order, what the checks below read back as firmware, speed value, supply
    // pressure, pressure unit, double acting, opening and closing response, friction, and the
    // lower and upper spring. The texts are padded with blanks, which the reader must skip.
    const std::string sigLine = DgnRecordLine("SIG-S", "12/13/2026 10:20",
                                              {{26, "30106"},
                                               {35, "      1.5"},
                                               {45, "    42.00"},
                                               {55, "        7"},
                                               {65, "1"},
                                               {75, "     1.20"},
                                               {85, "     2.30"},
                                               {95, "     0.75"},
                                               {105, "     4.00"},
                                               {115, "    18.00"}});
    const fs::path current = m_scratch.Folder() / "current.dgn";
    diag_test::DiagScratch::WriteFile(
        current, DgnHeader("JVP2.1", "VALVE-7") + sigLine + DgnValues("5.00\t6.00\t"));
    const fs::path older = m_scratch.Folder() / "older.dgn";
    // This record line carries just kind, speed and time, and its time has blanks in place of
    // leading zeros. What the line does not say must come out as fixed values: firmware 30101,
    // unit 6 and -1 for both spring ends.
    diag_test::DiagScratch::WriteFile(
        older, DgnHeader("JVP2A.0", "VALVE-3") + "SIG-C    3  3/ 3/2010 14: 5\r\n" + DgnValues());

    m_dgnChooser.answer = current.string();
    SigRecordSet set;
    // With true as the second argument the picker is offered the three signature kinds only. The
    // later load passes false, which adds the extended, position and step kinds.
    ASSERT_EQ(LoadSigRecordSet(SigCurveSource::DgnRecord, true, m_services, set),
              SigLoadOutcome::Loaded);
    EXPECT_EQ(m_picker.kindsAsked, "SIG-C|SIG-S|SIG-F");
    EXPECT_EQ(m_picker.tagAsked, "VALVE-7");
    EXPECT_EQ(set.source, 7);
    // The title is the file name without its folder, whereas the tag for the caption comes from
    // the file's header.
    EXPECT_EQ(set.title, "current.dgn");
    EXPECT_EQ(set.date, "12/13/2026 10:20");
    EXPECT_EQ(set.caption, "VALVE-7 - 12/13/2026 10:20");
    EXPECT_EQ(set.kind, "SIG-S");
    EXPECT_EQ(set.firmwareVersion, 30106);
    EXPECT_EQ(set.speedLevel, 1);
    EXPECT_EQ(set.speedValue, 1.5F);
    EXPECT_EQ(set.supplyPressure, 42.0F);
    EXPECT_EQ(set.pressureUnit, 7);
    EXPECT_EQ(set.doubleActing, 1);
    EXPECT_EQ(set.responseOpen, 1.2F);
    EXPECT_EQ(set.responseClosed, 2.3F);
    EXPECT_EQ(set.friction, 0.75F);
    EXPECT_EQ(set.lowerSpring, 4.0F);
    EXPECT_EQ(set.upperSpring, 18.0F);
    EXPECT_EQ(set.curves.A1, (Floats{5, 6}));

    m_dgnChooser.answer = older.string();
    SigRecordSet fromOlder;
    ASSERT_EQ(LoadSigRecordSet(SigCurveSource::DgnRecord, false, m_services, fromOlder),
              SigLoadOutcome::Loaded);
    // The kinds string is checked again because the picker records the latest question, so this
    // one belongs to the load with false.
    EXPECT_EQ(m_picker.kindsAsked, "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP");
    EXPECT_EQ(fromOlder.lowerSpring, -1.0F);
    EXPECT_EQ(fromOlder.upperSpring, -1.0F);
    EXPECT_EQ(fromOlder.speedLevel, 3);
    EXPECT_EQ(fromOlder.firmwareVersion, 30101);
    EXPECT_EQ(fromOlder.pressureUnit, 6);
    EXPECT_EQ(fromOlder.curves.A4, (Floats{4}));
}

// Loading a record asks twice, first for the file and then for the record in it. Both ways out
// must give StayOpen, and the second one happens while the file is already open.
TEST_F(SigRecordSetsFileTest, CancelledDialogsKeepTheChooserOpen) {
    SigRecordSet set;
    EXPECT_EQ(LoadSigRecordSet(SigCurveSource::DgnRecord, true, m_services, set),
              SigLoadOutcome::StayOpen)
        << "file dialog cancelled";
    const fs::path path = m_scratch.Folder() / "any.dgn";
    diag_test::DiagScratch::WriteFile(
        path,
        DgnHeader("JVP2.1", "VALVE-7") + DgnRecordLine("SIG-C", "12/13/2026 10:20") + DgnValues());
    m_dgnChooser.answer = path.string();
    m_picker.cancel = true;
    EXPECT_EQ(LoadSigRecordSet(SigCurveSource::DgnRecord, true, m_services, set),
              SigLoadOutcome::StayOpen)
        << "picker cancelled";
    // The file was closed: it opens again under its exclusive lock.
    m_picker.cancel = false;
    EXPECT_EQ(LoadSigRecordSet(SigCurveSource::DgnRecord, true, m_services, set),
              SigLoadOutcome::Loaded);
}

// The device's three signatures through the real server: 191, "Curve Select", 192, and the
// speed byte put back as it was.
class SigRecordSetsDeviceTest : public kv::devframework::test::SimulatedLineTest {
protected:
    // A helper called by the tests, so its fatal checks leave only Start itself; callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop as well. The simulated device and its model have to be in
    // place before the line starts, and the server must be connected before m_device is used.
    void Start() {
        m_line.AddDevice(kv::hartsim::Jvp4000DeviceState(0, 3));
        m_model = kv::hartsim::Jvp4000Model::Install(m_line, 0, {});
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_NO_FATAL_FAILURE(kv::devframework::test::ConnectWithMap(
            *m_server, m_device, KV_DEVICES_FOLDER, 101, 204, m_notifier.Boxes()));
        // No offset is set for these tests: the expected spring ends are plain counts times 0.004,
        // so 3000 counts are 12.
        Diagnostics().context.springRangeScale = 0.004F;
        Diagnostics().context.boundTag = "PV-101";
        // The date of a set read from the device comes from this clock, so a fixed time makes the
        // expected text the same on each run.
        m_services.now = [] { return std::time_t{1797154800}; };  // 12/13/2026 9:40 UTC
        m_services.device = &m_diagDevice;
    }
    void SetSpeedByte(const char* value) {
        kv::devframework::test::SetMapValue(*m_device, "Speed Level", value);
    }
    std::string SpeedByte() {
        return kv::devframework::test::MapValueText(*m_device, "Speed Level");
    }

    diag_test::DiagScratch m_scratch;
    std::shared_ptr<kv::hartsim::Jvp4000Model> m_model;
    CHartDevice* m_device = nullptr;
    HartDiagDevice m_diagDevice;
    SigRecordSetServices m_services;
};

// Reading a curve changes the speed byte on the way, so the test checks two things at once: that
// the right curve arrives, and that the byte is the same afterwards as before.
TEST_F(SigRecordSetsDeviceTest, CurrentSavedAndBaselineFromTheDevice) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        SigCurveSource source;
        int curve;
        const char* kind;
        const char* title;
    };
    for (const Case& c : {Case{SigCurveSource::DeviceCurrent, 0, "SIG-C", "Current"},
                          Case{SigCurveSource::DeviceSaved, 1, "SIG-S", "Saved"},
                          Case{SigCurveSource::DeviceBaseline, 2, "SIG-F", "Baseline"}}) {
        SCOPED_TRACE(c.title);
        // Written anew for each source, so a byte that one read failed to put back cannot help or
        // spoil the next case.
        SetSpeedByte("22");
        SigRecordSet set;
        ASSERT_EQ(LoadSigRecordSet(c.source, true, m_services, set), SigLoadOutcome::Loaded);
        // The model's curve c: counts 7i + c + 1, spring range (3000 + 10c, 9000 + 10c) counts
        // of 0.004 psi: the whole 16 bits count.
        const float lower = (3000.0F + 10.0F * c.curve) * 0.004F;
        // Curve 0 runs from 12 to 36 and curve 2 from 12.08 to 36.08. The steps are small but well
        // above the float tolerance, so a reply for the wrong curve is noticed.
        const float upper = (9000.0F + 10.0F * c.curve) * 0.004F;
        EXPECT_FLOAT_EQ(set.lowerSpring, lower);
        EXPECT_FLOAT_EQ(set.upperSpring, upper);
        for (std::size_t i = 0; i < kSignatureBytes; ++i) {
            // The raw counts land in the shared context before the set is built from them. The
            // largest is 7 x 17 + 3 = 122, so the pattern never wraps in a byte.
            EXPECT_EQ(Diagnostics().context.signatureIn[i], 7 * i + c.curve + 1) << i;
        }
        ASSERT_EQ(set.curves.A3.size(), 9U);
        // The last point of the second stroke is count 17. For curve 0 that is 120, which gives 12
        // + 24 x 120 / 256 = 23.25.
        EXPECT_FLOAT_EQ(
            set.curves.A3[8],
            SignatureCountPressure(static_cast<std::uint8_t>(7 * 17 + c.curve + 1), lower, upper));
        EXPECT_EQ(set.curves.A2, kSigPositions);
        EXPECT_EQ(SpeedByte(), "22") << "the speed byte is put back after the read";
        // The level is derived from the byte and is not the byte itself: 22 gives 5 here and 12
        // gives 3 in the lost reply test, in both cases a quarter of it rounded down.
        EXPECT_EQ(set.speedLevel, 5);
        EXPECT_EQ(set.kind, c.kind);
        EXPECT_EQ(set.title, c.title);
        EXPECT_EQ(set.tag, "PV-101");
        EXPECT_EQ(set.date, "12/13/2026 9:40");
    }
    EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Offline the kept copies stand for the reply (the requests still go out; the current one keeps
// the spring range of the read); counts 0 and 255 give the lower end and lower + span x 255/256.
TEST_F(SigRecordSetsDeviceTest, OfflineCopiesTakeThePlaceOfTheReply) {
    ASSERT_NO_FATAL_FAILURE(Start());
    DiagnosticsState& state = Diagnostics();
    state.context.offline = true;
    state.lastSignatureRead.fill(0);
    state.context.offlineSignature.bytes.fill(255);
    // Saved and baseline bring their own raw springs: 500 and 2500 become 2 and 10, and 0 and 1000
    // become 0 and 4. The current source is expected at 12 and 36, which is what the simulated
    // device gives for curve 0.
    state.context.offlineSignature.lowerSpringRangeScaled = 500;
    state.context.offlineSignature.upperSpringRangeScaled = 2500;
    state.context.offlineBaselineSignature.bytes.fill(128);
    state.context.offlineBaselineSignature.lowerSpringRangeScaled = 0;
    state.context.offlineBaselineSignature.upperSpringRangeScaled = 1000;
    struct Case {
        SigCurveSource source;
        float lower;
        float upper;
        float pressure;  // every point
    };
    for (const Case& c :
         {Case{SigCurveSource::DeviceCurrent, 12.0F, 36.0F, 12.0F},
          Case{SigCurveSource::DeviceSaved, 2.0F, 10.0F, 2.0F + 8.0F * 255.0F / 256.0F},
          Case{SigCurveSource::DeviceBaseline, 0.0F, 4.0F, 2.0F}}) {
        SCOPED_TRACE(static_cast<int>(c.source));
        SigRecordSet set;
        ASSERT_EQ(LoadSigRecordSet(c.source, true, m_services, set), SigLoadOutcome::Loaded);
        EXPECT_FLOAT_EQ(set.lowerSpring, c.lower);
        EXPECT_FLOAT_EQ(set.upperSpring, c.upper);
        for (float pressure : set.curves.A1) {
            EXPECT_FLOAT_EQ(pressure, c.pressure);
        }
        // The 18 counts of a copy are alike, so both strokes must give the same nine pressures.
        EXPECT_EQ(set.curves.A3, set.curves.A1);
    }
}

// A 192 whose replies are all lost: the failure is shown once, and the set is built from what
// the buffer held; the speed byte is still put back.
TEST_F(SigRecordSetsDeviceTest, LostReplyBuildsFromWhatTheBufferHeld) {
    using kv::hartsim::Fault;
    using kv::hartsim::FaultKind;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(m_server->SetRetryCount(1), S_OK);
    // A known value in the buffer before the read: finding 64 afterwards shows that the failed
    // read wrote nothing there. It also stands for a quarter of the span.
    Diagnostics().context.signatureIn.fill(64);
    SetSpeedByte("12");
    // The first request is answered, the next one loses its reply, and so does its single retry.
    // The script comes after Start, whose connection traffic would otherwise use it up.
    m_line.ScriptFaults(
        0, {Fault{FaultKind::None}, Fault{FaultKind::NoReply}, Fault{FaultKind::NoReply}});
    SigRecordSet set;
    ASSERT_EQ(LoadSigRecordSet(SigCurveSource::DeviceSaved, true, m_services, set),
              SigLoadOutcome::Loaded);
    // Two replies were lost but one box is expected, as the failure is told once the retries are
    // used up and not for each attempt. The load still ends as Loaded.
    EXPECT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(Diagnostics().context.signatureIn[0], 64);
    ASSERT_EQ(set.curves.A1.size(), 9U);
    // The expected pressure is worked out from the set's own spring ends, because the test fixes
    // only the counts in the buffer and not the springs.
    EXPECT_FLOAT_EQ(set.curves.A1[0], SignatureCountPressure(64, set.lowerSpring, set.upperSpring));
    EXPECT_EQ(SpeedByte(), "12");
    EXPECT_EQ(set.speedLevel, 3);
}

}  // namespace kv::appkit::sig_record_sets_test
