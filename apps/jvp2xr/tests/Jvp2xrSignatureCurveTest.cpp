// The signature curve choice of the program: the device's signatures through the real HART I/O
// server on the simulated positioner (191, then 192 with the curve, "Speed" put back), also on
// a noisy line and offline from the restored records; the device data file's signatures by the
// file's generation; and a diagnostic data file's records.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "DgnTestFiles.h"
#include "Jvp2xrDiagFixture.h"
#include "Jvp2xrMonitorFixture.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/SigRecordSets.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"

namespace kv::jvp2xr::signature_curve_test {

namespace ak = kv::appkit;
namespace files = kv::appkit::dgn_test_files;
using kv::hartsim::Fault;
using kv::hartsim::FaultKind;
using kv::pallas::test::DecodeRequest;
using kv::pallas::test::RequestData;

constexpr std::time_t kNow = 1765700000;  // a fixed moment for the date and legend texts
// Turns the raw counts in these tests into round pressures: 1000 counts are 4 psi and 4000 are 16
// psi.
constexpr float kSlopePsi = 0.004F;       // psi per pressure count

// 18 signature bytes: the first three 0, 128 and 255, then steps of ten.
std::vector<std::uint8_t> SignatureBytes() {
    // The first nine bytes become curve A1 and the last nine A3. The three leading values test
    // both ends and the middle of the scaling; the loop then adds 30, 40 and so on up to 170,
    // which makes 18 without the byte wrapping round.
    std::vector<std::uint8_t> bytes{0, 128, 255};
    for (std::uint8_t b = 30; bytes.size() < 18; b += 10) {
        bytes.push_back(b);
    }
    return bytes;
}

// The date form expected in a record set: UTC, with no leading zeros, so kNow's time reads 8:13
// and not 08:13. tm counts months from 0 and years from 1900, hence the two additions.
std::string UtcText(std::time_t at) {
    std::tm utc{};
    gmtime_r(&at, &utc);
    return std::to_string(utc.tm_mon + 1) + "/" + std::to_string(utc.tm_mday) + "/" +
           std::to_string(utc.tm_year + 1900) + " " + std::to_string(utc.tm_hour) + ":" +
           std::to_string(utc.tm_min);
}

// The legend shows local time, unlike the date. Converting with localtime_r here, instead of
// writing the text out, lets the tests pass in whatever time zone they run.
std::string LocalLegendTime(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M", &local);
    return text;
}

// Drives the signature load over the line to the simulated positioner. The diagnostics state and
// the report's signature records are reached through free functions and outlive a test, so they
// are cleared before and after each one.
class Jvp2xrSignatureCurveLine : public test::Jvp2xrMonitorLine {
protected:
    Jvp2xrSignatureCurveLine() {
        ResetJvp2xr();
        ak::ResetDiagnostics();
        ReportSignatureRecords() = {};
    }
    ~Jvp2xrSignatureCurveLine() override {
        ak::ResetDiagnostics();
        ReportSignatureRecords() = {};
    }

    // The Monitor started on the simulated positioner, then `body` with the wire cleared.
    void WithDevice(const std::function<void()>& body) {
        // The monitor model is a local of this lambda, so it stays alive while `body` runs. A
        // failed ASSERT leaves the lambda before `body` is called. The wire is cleared after the
        // start, so Commands() then lists what `body` caused and not the start's own traffic.
        RunProgram([&] {
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog());
            ClearWire();
            body();
        });
    }
    // Runs the load with the program's own options and a fixed clock, which makes the date and
    // legend predictable. The outcome must be Loaded even when the device did not answer, as
    // NoisyLine relies on.
    ak::SigRecordSet Load(ak::SigCurveSource source) {
        ak::SigRecordSetServices services;
        services.now = [] { return kNow; };
        services.options = SignatureCurveOptions();
        ak::SigRecordSet set;
        EXPECT_EQ(ak::LoadSigRecordSet(source, true, services, set), ak::SigLoadOutcome::Loaded);
        return set;
    }
    // The curve byte of each 192 request the device saw.
    std::vector<int> CurvesAsked() {
        std::vector<int> curves;
        const auto frames = Frames();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A retry repeats the frame before it, so a 192 equal to its predecessor is not
            // counted again. Two loads in a row still count as two, because a 191 stands between
            // their 192 requests. A request without data is reported as -1 instead of reading an
            // empty vector.
            if (DecodeRequest(frames[i]).command == 192 &&
                (i == 0 || !kv::pallas::test::SameRequest(frames[i], frames[i - 1]))) {
                const std::vector<std::uint8_t> data = RequestData(frames[i]);
                curves.push_back(data.empty() ? -1 : data.front());
            }
        }
        return curves;
    }
};

TEST_F(Jvp2xrSignatureCurveLine, CurrentSignatureFromTheDevice) {
    StartLine();
    // The first argument is the curve number that 192 asks for: 0 current, 1 saved, 2 baseline.
    // The counts 1000 and 4000 are the ends of the pressure range that the curve bytes are scaled
    // over.
    Device([](kv::hartsim::Jvp2XrModel& d) { d.SetSignature(0, SignatureBytes(), 1000, 4000, 8); });
    WithDevice([&] {
        // 44 is a value the load has to put back, and it also gives the expected level: 44 without
        // its lower two bits is 11.
        SetBound<std::uint8_t>("Speed", 44);
        const ak::SigRecordSet set = Load(ak::SigCurveSource::DeviceCurrent);
        EXPECT_EQ(Commands(), (std::vector<int>{191, 192}));
        // One entry, so the curve was asked for once and it was the current one.
        EXPECT_EQ(CurvesAsked(), std::vector<int>{0});
        // The program's speed stays; the set's is its upper six bits.
        EXPECT_EQ(BoundByte("Speed"), 44);
        EXPECT_EQ(set.speedLevel, 11);
        // The curves span the scaled range 4 .. 16 psi: byte 0 the lower end, 128 the middle,
        // 255 the lower end plus 255/256 of the span.
        ASSERT_EQ(set.curves.A1.size(), 9U);
        ASSERT_EQ(set.curves.A3.size(), 9U);
        EXPECT_FLOAT_EQ(set.curves.A1[0], 1000 * kSlopePsi);
        // Byte 128 over a span of 12 psi: 4 + 12 * 128 / 256 = 10. The divisor is 256 and not 255,
        // so byte 255 stays just below the upper end, at about 15.95 psi.
        EXPECT_FLOAT_EQ(set.curves.A1[1], 10.0F);
        EXPECT_FLOAT_EQ(set.curves.A1[2], 4.0F + 12.0F * 255.0F / 256.0F);
        // A2 and A4 are the positions that belong to the pressures in A1 and A3: nine fixed steps
        // of ten, the same for both strokes.
        EXPECT_EQ(set.curves.A2, (std::vector<float>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
        EXPECT_EQ(set.curves.A4, set.curves.A2);
        // Then 191's values: response times in tenths, friction and spring range.
        EXPECT_FLOAT_EQ(set.responseOpen, 1.2F);
        EXPECT_GT(set.responseClosed, 0.0F);
        EXPECT_FLOAT_EQ(set.friction, 1.5F);
        // The spring range of the current signature is 6 to 18 psi and so differs from the 4 to 16
        // psi that its curve was scaled over; the two must not be taken from the same place.
        EXPECT_FLOAT_EQ(set.lowerSpring, 6.0F);
        EXPECT_FLOAT_EQ(set.upperSpring, 18.0F);
        EXPECT_EQ(set.kind, "SIG-C");
        EXPECT_EQ(set.title, "Current");
        EXPECT_EQ(set.pressureUnit, BoundByte("PresUnits"));
        EXPECT_EQ(set.tag, Jvp2xr().parameters.Text("Tag"));
        EXPECT_EQ(set.date, UtcText(kNow));
        EXPECT_EQ(set.legend, set.tag + " - " + LocalLegendTime(kNow));
    });
}

TEST_F(Jvp2xrSignatureCurveLine, SavedAndBaselineHaveNoResponseTimes) {
    StartLine();
    Device([](kv::hartsim::Jvp2XrModel& d) {
        // Different ranges keep the two curves apart: 1500 and 4500 counts are 6 and 18 psi, 500
        // and 3000 are 2 and 12 psi.
        d.SetSignature(1, SignatureBytes(), 1500, 4500, 12);
        d.SetSignature(2, SignatureBytes(), 500, 3000, 16);
    });
    WithDevice([&] {
        // 7 is no multiple of four, so a speed restored from the level would come back as 4. It
        // has to be kept whole and put back whole, after both loads.
        SetBound<std::uint8_t>("Speed", 7);
        const ak::SigRecordSet saved = Load(ak::SigCurveSource::DeviceSaved);
        const ak::SigRecordSet baseline = Load(ak::SigCurveSource::DeviceBaseline);
        // Each load makes its own pair of requests; the second does not reuse the first one's 191.
        EXPECT_EQ(Commands(), (std::vector<int>{191, 192, 191, 192}));
        EXPECT_EQ(CurvesAsked(), (std::vector<int>{1, 2}));
        EXPECT_EQ(BoundByte("Speed"), 7);
        for (const ak::SigRecordSet* set : {&saved, &baseline}) {
            // -1 stands for "not available"; response times belong to the current signature.
            EXPECT_EQ(set->responseOpen, -1.0F);
            EXPECT_EQ(set->responseClosed, -1.0F);
            EXPECT_EQ(set->speedLevel, 1);
        }
        EXPECT_EQ(saved.kind, "SIG-S");
        EXPECT_EQ(saved.title, "Saved");
        EXPECT_FLOAT_EQ(saved.lowerSpring, 6.0F);
        EXPECT_FLOAT_EQ(saved.upperSpring, 18.0F);
        EXPECT_EQ(baseline.kind, "SIG-F");
        EXPECT_EQ(baseline.title, "Baseline");
        EXPECT_FLOAT_EQ(baseline.lowerSpring, 2.0F);
        // Byte 128 is half of the 10 psi span above 2 psi, so 7 psi.
        EXPECT_FLOAT_EQ(baseline.curves.A1[1], 2.0F + 10.0F * 0.5F);
    });
}

// Lost, late, misaddressed and busy replies: the server's retries carry the exchange and the
// program's speed is put back whatever came of 192.
TEST_F(Jvp2xrSignatureCurveLine, NoisyLine) {
    struct Case {
        const char* name;
        std::vector<Fault> faults;
        // Whether the curve must have arrived. The speed is checked in either case.
        bool answered;
    };
    const std::vector<Case> cases{
        {"lost once", {Fault{FaultKind::NoReply}}, true},
        {"wrong address", {Fault{FaultKind::WrongAddress}}, true},
        {"bad checksum", {Fault{FaultKind::BadChecksum}}, true},
        {"busy once", {Fault{FaultKind::Busy}}, true},
        {"line gone", std::vector<Fault>(8, Fault{FaultKind::NoReply}), false},
        // Last, and late by more than the server's tries can take on a loaded machine: the
        // device answers the same request once the delay has passed.
        {"late", {kv::hartsim::kTooLateReply}, false},
    };
    StartLine();
    Device([](kv::hartsim::Jvp2XrModel& d) { d.SetSignature(0, SignatureBytes(), 1000, 4000, 8); });
    WithDevice([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Speed and the received signature bytes are set afresh for each case. Without
            // clearing the bytes, the curve of the case before could pass for this one's answer.
            SetBound<std::uint8_t>("Speed", 44);
            std::fill_n(BoundBytes("SignatureIn"), 18, std::uint8_t{0});
            m_line.ScriptFaults(0, c.faults);
            const ak::SigRecordSet set = Load(ak::SigCurveSource::DeviceCurrent);
            // Removes faults that the load did not use up, so that they do not fall on the next
            // case.
            m_line.ScriptFaults(0, {});
            EXPECT_EQ(BoundByte("Speed"), 44);
            // Even without an answer the set has its nine points; their values are compared only
            // where a reply is expected.
            ASSERT_EQ(set.curves.A1.size(), 9U);
            if (c.answered) {
                EXPECT_FLOAT_EQ(set.curves.A1[1], 10.0F);
            }
            ClearWire();
        }
    });
}

TEST_F(Jvp2xrSignatureCurveLine, OfflineTakesTheRestoredRecordsAndSendsNothing) {
    StartLine();
    WithDevice([&] {
        KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
        ASSERT_TRUE(server);
        // The server's mode and the program's own Offline flag are two separate settings, and both
        // are switched here. The server is put back online at the end of the body.
        ASSERT_EQ(server->SetOfflineMode(1), S_OK);
        Jvp2xr().frameworkGlobals.Offline = 1;
        SignatureSummary record;
        const std::vector<std::uint8_t> bytes = SignatureBytes();
        std::copy(bytes.begin(), bytes.end(), record.signature.begin());
        record.lowerSpringRange = 1000;
        record.upperSpringRange = 4000;
        // The record is copied into `saved` before its lower end changes, so the two stored
        // records differ in that one number.
        ReportSignatureRecords().saved = record;
        record.lowerSpringRange = -250;  // signed counts: a range from -1 psi
        ReportSignatureRecords().current = record;
        SetBound<std::uint8_t>("Speed", 20);

        const ak::SigRecordSet saved = Load(ak::SigCurveSource::DeviceSaved);
        EXPECT_TRUE(Commands().empty());
        // Offline the spring range comes from the restored record: 1000 counts are 4 psi. The same
        // curve scaling then applies as with the device.
        EXPECT_FLOAT_EQ(saved.lowerSpring, 4.0F);
        EXPECT_FLOAT_EQ(saved.curves.A1[2], 4.0F + 12.0F * 255.0F / 256.0F);
        // The level still follows the program's speed, 20 / 4 = 5, and the speed itself is left
        // alone.
        EXPECT_EQ(saved.speedLevel, 5);
        EXPECT_EQ(BoundByte("Speed"), 20);

        const ak::SigRecordSet current = Load(ak::SigCurveSource::DeviceCurrent);
        EXPECT_TRUE(Commands().empty());
        EXPECT_FLOAT_EQ(current.curves.A1[0], -1.0F);
        // From -1 psi to 16 psi the span is 17, and byte 128 is its middle: -1 + 8.5 = 7.5 psi.
        EXPECT_FLOAT_EQ(current.curves.A1[1], -1.0F + 17.0F * 0.5F);
        (void)server->SetOfflineMode(0);
    });
}

// Device data files of the three generations: the current signature's slope by generation, the
// speed keys in quarters, the response times' integer part, and the saved and baseline curves.
class Jvp2xrSignatureDumpTest : public test::Jvp2xrDiagScratch {
protected:
    // Writes a data file whose name carries the device type, since the titles are checked against
    // it. A signature is 18 numbers of three characters without separators, so the padding blanks
    // matter: "  0128255" is 0, 128, 255. `extra` lands at the end of the [DATA] section, so it
    // can add keys there.
    std::filesystem::path Dump(int deviceType, const std::string& extra = "") {
        const std::filesystem::path file = Scratch("valve" + std::to_string(deviceType) + ".dp2");
        WriteFile(file,
                  "[TYPE]\r\nDevice=JVP2A.0\r\n[DATA]\r\nDeviceType=" + std::to_string(deviceType) +
                      "\r\nTag=FV-101\r\nFLowerSpringRange=600\r\nFUpperSpringRange=1800\r\n"
                      "PressureSlope=0.004\r\nPressureOffset=0.5\r\nSpeed=45\r\nSavedSpeed=7\r\n"
                      "Signature=  0128255 30 40 50 60 70 80 90100110120130140150160170\r\n"
                      "SavedSignature=  0  0  0  0  0  0  0  0  0255255255255255255255255255\r\n"
                      "LowerSavedSpringRange=1000\r\nUpperSavedSpringRange=4000\r\n" +
                      extra);
        return file;
    }
    ak::SigRecordSet Load(ak::SigCurveSource source, const std::filesystem::path& file) {
        ak::SigRecordSetServices services;
        services.now = [] { return kNow; };
        services.options = SignatureCurveOptions();
        // Stands in for the file dialog and answers with the given file. The path is captured by
        // value, so the chooser does not depend on the caller's variable.
        services.dumpChooser = [file](const kv::appkit::FileChoice&) {
            return std::optional<std::string>(file.string());
        };
        ak::SigRecordSet set;
        EXPECT_EQ(ak::LoadSigRecordSet(source, true, services, set), ak::SigLoadOutcome::Loaded);
        return set;
    }
};

TEST_F(Jvp2xrSignatureDumpTest, CurrentSignatureByGeneration) {
    // The program's slope takes part in the result: the expected pressure is counts times this
    // slope, divided by the file's or the default slope, plus the file's offset where the
    // generation uses it.
    Monitor().pressureSlope = kSlopePsi;
    struct Case {
        int deviceType;
        int generation;
        float lower;  // 600 counts
    };
    // With these numbers the first generation gives 600 * 0.004 / 0.01 = 240, ignoring the slope
    // and offset in the file. The other two give 600 * 0.004 / 0.004 + 0.5 = 600.5.
    const std::vector<Case> cases{
        {200, 1, 600 * kSlopePsi / 0.01F},          // the default slope
        {201, 2, 600 * kSlopePsi / 0.004F + 0.5F},  // the file's own
        {202, 3, 600 * kSlopePsi / 0.004F + 0.5F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        const auto file =
            Dump(c.deviceType, "ResponseOpen=1.500000\r\nResponseClosed=2.900000\r\n");
        const ak::SigRecordSet set = Load(ak::SigCurveSource::DumpCurrent, file);
        EXPECT_EQ(static_cast<int>(ak::Diagnostics().dgnFileKind), c.generation);
        EXPECT_FLOAT_EQ(set.lowerSpring, c.lower);
        // The upper end is 1800 counts, three times the lower. The offset is taken off before
        // multiplying and added again after, so 600.5 leads to 1800.5; the first generation has
        // none and gives 720.
        EXPECT_FLOAT_EQ(set.upperSpring, 3 * (c.lower - (c.generation == 1 ? 0 : 0.5F)) +
                                             (c.generation == 1 ? 0 : 0.5F));
        EXPECT_FLOAT_EQ(set.curves.A1[0], set.lowerSpring);
        EXPECT_EQ(set.speedLevel, 11);
        // The fraction is cut off and not rounded: 1.5 gives 1 and 2.9 gives 2.
        EXPECT_EQ(set.responseOpen, 1.0F);
        EXPECT_EQ(set.responseClosed, 2.0F);
        EXPECT_EQ(set.kind, "SIG-C");
        // Only the file's name goes into the title, without its folder.
        EXPECT_EQ(set.title, "Current-" + file.filename().string());
        EXPECT_EQ(set.tag, "FV-101");
        EXPECT_EQ(set.date, "11/17/2005 18:05");
        // The legend takes its time from the clock service and not from `date`, which for a data
        // file is a different moment.
        EXPECT_EQ(set.legend, "FV-101 - " + LocalLegendTime(kNow));
    }
}

// Missing keys: no response times (not available, not 4294967295 s), a speed of 0, and a slope
// of 0 taking the default instead of dividing by it.
TEST_F(Jvp2xrSignatureDumpTest, MissingKeys) {
    Monitor().pressureSlope = kSlopePsi;
    const std::filesystem::path file = Scratch("bare.dp2");
    // The slope is present but 0, while the offset, speed, tag and response keys are absent; both
    // kinds of gap are covered by one file.
    WriteFile(file, "[DATA]\r\nDeviceType=202\r\nFLowerSpringRange=600\r\nPressureSlope=0\r\n");
    const ak::SigRecordSet set = Load(ak::SigCurveSource::DumpCurrent, file);
    EXPECT_EQ(set.responseOpen, -1.0F);
    EXPECT_EQ(set.responseClosed, -1.0F);
    EXPECT_EQ(set.speedLevel, 0);
    // The default slope gives 600 * 0.004 / 0.01 = 240, and without an offset key nothing is
    // added.
    EXPECT_FLOAT_EQ(set.lowerSpring, 600 * kSlopePsi / 0.01F);
    EXPECT_EQ(set.tag, "");
}

TEST_F(Jvp2xrSignatureDumpTest, SavedAndBaselineSignatures) {
    Monitor().pressureSlope = kSlopePsi;
    // The saved curve is scaled with the program's slope and offset. With the offset at 0 the
    // curve starts at exactly 4 psi; the 0.5 in the file must not show up in it.
    Monitor().pressureOffset = 0.0F;
    const auto file = Dump(202, "ResponseOpen=1.500000\r\n");
    const ak::SigRecordSet saved = Load(ak::SigCurveSource::DumpSaved, file);
    EXPECT_EQ(saved.title, "Saved-valve202.dp2");
    EXPECT_EQ(saved.kind, "SIG-S");
    // The file does hold a ResponseOpen, but a saved signature does not take it.
    EXPECT_EQ(saved.responseOpen, -1.0F);
    // From SavedSpeed, 7 / 4 = 1. The file's Speed of 45 would give 11.
    EXPECT_EQ(saved.speedLevel, 1);
    EXPECT_FLOAT_EQ(saved.curves.A1[0], 4.0F);
    // The last nine bytes are 255 and the first nine 0, so a swap of the two strokes would be
    // noticed here.
    EXPECT_FLOAT_EQ(saved.curves.A3[0], 4.0F + 12.0F * 255.0F / 256.0F);
    const ak::SigRecordSet baseline = Load(ak::SigCurveSource::DumpBaseline, file);
    EXPECT_EQ(baseline.title, "Baseline-valve202.dp2");
    EXPECT_EQ(baseline.kind, "SIG-F");
    // The file has no speed key for the baseline, and a missing one counts as 0.
    EXPECT_EQ(baseline.speedLevel, 0);
}

// Records of a diagnostic data file: a current signature of a kind 4 file keeps its values, a
// saved one its curves only; an older file's signature has none.
class Jvp2xrSignatureDgnTest : public test::Jvp2xrDiagScratch {
protected:
    // Loads one record of a file made from `text`. "signatures" limits the pick to the three
    // signature kinds, another word offers the extended ones and the step test too, and `pick`
    // false plays a user who cancels. The outcome goes into m_outcome, since it differs between
    // the tests and the set is what is returned.
    ak::SigRecordSet Load(const std::string& text, const std::string& kinds, bool pick = true) {
        const std::filesystem::path file = Scratch("valve.dgn");
        WriteFile(file, text);
        // Passed on as a pointer, so it has to live until the load returns.
        files::ScriptedDgnChooser chooser;
        chooser.answer = file.string();
        ak::SigRecordSetServices services;
        services.now = [] { return kNow; };
        services.options = SignatureCurveOptions();
        services.dgnChooser = &chooser;
        std::string offered;
        // Replaces the pick dialog but uses its real model, so the file's records are listed and
        // filtered as in the program and the first one is chosen. An empty result means cancelled,
        // and with `pick` false the model is not even built.
        services.pickRecord = [&](ak::DgnFile& open, const std::string& fileTag,
                                  const std::string& given) -> std::optional<ak::DgnRecord> {
            offered = given;
            ak::PickDiagDataModel model(given, fileTag, ak::Diagnostics().dgnFileKind,
                                        PickOptions(false));
            if (!pick || !model.Build(open) || !model.Choose({0})) {
                return std::nullopt;
            }
            return model.Chosen().front();
        };
        ak::SigRecordSet set;
        m_outcome = ak::LoadSigRecordSet(ak::SigCurveSource::DgnRecord, kinds == "signatures",
                                         services, set);
        // `offered` is filled inside the callback, so this also fails if the load never asked for
        // a record.
        EXPECT_EQ(offered, kinds == "signatures" ? "SIG-C|SIG-S|SIG-F"
                                                 : "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP");
        return set;
    }
    static std::string SignatureLine(const std::string& kind) {
        return test::SignatureRecordLine(kind, "12/13/2026 10:20");
    }
    // Starts as StayOpen, so a test that expects Loaded cannot pass on the initial value.
    ak::SigLoadOutcome m_outcome = ak::SigLoadOutcome::StayOpen;
};

TEST_F(Jvp2xrSignatureDgnTest, CurrentSignatureRecordKeepsItsValues) {
    const ak::SigRecordSet set =
        Load(files::DgnHeader("JVP2.1", "FV-101") + SignatureLine("SIG-C") +
                 files::DgnValues("1 2\t", "10 20\t", "3 4\t", "30 40\t"),
             "signatures");
    ASSERT_EQ(m_outcome, ak::SigLoadOutcome::Loaded);
    EXPECT_EQ(set.source, 7);
    EXPECT_EQ(set.title, "valve.dgn");
    EXPECT_EQ(set.kind, "SIG-C");
    // The date, caption and legend come from the record itself and not from the clock service,
    // which is set to another moment.
    EXPECT_EQ(set.date, "12/13/2026 10:20");
    EXPECT_EQ(set.caption, "FV-101 - 12/13/2026 10:20");
    EXPECT_EQ(set.legend, "FV-101 - 12/13/2026 10:20");
    EXPECT_EQ(set.firmwareVersion, 30105);
    EXPECT_EQ(set.speedLevel, 8);
    EXPECT_FLOAT_EQ(set.supplyPressure, 45.0F);
    EXPECT_EQ(set.doubleActing, 1);
    EXPECT_FLOAT_EQ(set.responseOpen, 1.2F);
    EXPECT_FLOAT_EQ(set.responseClosed, 1.4F);
    EXPECT_FLOAT_EQ(set.friction, 2.5F);
    EXPECT_FLOAT_EQ(set.lowerSpring, 6.0F);
    EXPECT_FLOAT_EQ(set.upperSpring, 18.0F);
    // Series 1, 3, 2, 4: pressures of both strokes, then their positions.
    EXPECT_EQ(set.curves.A1, (std::vector<float>{1, 2}));
    EXPECT_EQ(set.curves.A2, (std::vector<float>{10, 20}));
    EXPECT_EQ(set.curves.A3, (std::vector<float>{3, 4}));
    EXPECT_EQ(set.curves.A4, (std::vector<float>{30, 40}));
}

TEST_F(Jvp2xrSignatureDgnTest, SavedSignatureRecordKeepsItsCurvesOnly) {
    // The record line comes from the same helper as for "SIG-C" with just the kind changed, so it
    // is the kind that makes the load leave out the response times, the spring range and the
    // friction.
    const ak::SigRecordSet set = Load(
        files::DgnHeader("JVP2.1", "FV-101") + SignatureLine("SIG-S") + files::DgnValues(), "all");
    ASSERT_EQ(m_outcome, ak::SigLoadOutcome::Loaded);
    EXPECT_EQ(set.kind, "SIG-S");
    EXPECT_EQ(set.responseOpen, -1.0F);
    EXPECT_EQ(set.responseClosed, -1.0F);
    EXPECT_EQ(set.lowerSpring, -1.0F);
    EXPECT_EQ(set.upperSpring, -1.0F);
    // Unlike the others, a friction that is not taken reads 0 and not -1.
    EXPECT_EQ(set.friction, 0.0F);
    EXPECT_EQ(set.curves.A1, std::vector<float>{1});
}

TEST_F(Jvp2xrSignatureDgnTest, OlderFileAndCancelledPick) {
    // The older file's record names no pressure unit, so the set takes this setting; the 7
    // expected below is this one.
    SetXr("DefaultDGNFilePressUnit", "7");
    // The record line is written out because its older form has just the kind, the speed and the
    // date.
    const std::string older = files::DgnHeader("JVP2.0", "FV-101") +
                              "SIG-C    8 12/13/2026 10:20\r\n" + files::DgnValues();
    const ak::SigRecordSet set = Load(older, "signatures");
    ASSERT_EQ(m_outcome, ak::SigLoadOutcome::Loaded);
    // The 8 in the record is already the level and is not divided by four, as a device's speed
    // byte is.
    EXPECT_EQ(set.speedLevel, 8);
    EXPECT_EQ(set.date, "12/13/2026 10:20");
    EXPECT_EQ(set.pressureUnit, 7);
    EXPECT_EQ(set.firmwareVersion, 30101);
    EXPECT_EQ(set.lowerSpring, -1.0F);
    EXPECT_EQ(set.responseOpen, -1.0F);

    (void)Load(older, "signatures", false);
    // The load before left Loaded in m_outcome, so StayOpen here can only come from the cancelled
    // pick.
    EXPECT_EQ(m_outcome, ak::SigLoadOutcome::StayOpen);
}

}  // namespace kv::jvp2xr::signature_curve_test
