/*
 * Runs the diagnostic report writer against a fake graph owner and compares the RTF it leaves in a
 * temporary file with documents assembled from the constants and helpers below. The owner and the
 * option hooks append to one shared call list, so a test can check the order of steps across both
 * as well as the text. Most tests set the owner's types, names and result lines, then call
 * Report(), which writes header, body and end in the order a caller must keep. The last tests
 * cover the refusing file, the pixels of the colour samples and the PNG builder by itself.
 */
#include "report/CDiagReportWriter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "report/ReportOutputFile.h"

namespace kv::appkit {
namespace diagreportwritertest {

using reporttest::ReadAll;

// The graph the report is written for: its groups, names and result lines, and what the writer
// asked of it, in order.
class FakeOwner final : public DiagReportOwner {
public:
    // Zero means that a group holds no test, so a fresh owner describes an empty graph.
    std::array<int, kReportGroups> types{};
    std::array<std::string, kReportGroups> names{"Current Signature", "Signature 1", "Signature 2"};
    TestResultTexts texts;
    // Not owned; while it is null the calls go unrecorded. The fixture points it at its own list.
    std::vector<std::string>* calls = nullptr;

    // The checked at() throws on a group outside the array, so a writer that counts too far fails
    // the test instead of reading stray memory.
    int DiagnosticType(int group) const override { return types.at(group); }
    std::string CurveName(int group) const override { return names.at(group); }
    void BuildTestResultTexts(TestResultTexts& out) override {
        Note("results");
        out = texts;
    }
    void CaptureGraphToClipboard() override { Note("capture"); }

private:
    void Note(const std::string& call) const {
        if (calls != nullptr) {
            calls->push_back(call);
        }
    }
};

// An eight-byte stand-in for the graph's PNG, so the picture group is pinned byte for byte.
const ReportPicture kGraph{std::string("\x89PNG\r\n\x1a\n", 8), 2, 1};
// Follows from kGraph: 2 x 1 pixels at 15 twips each give the goals 30 and 15, and the hex digits
// are its eight bytes. Change both together.
constexpr const char* kGraphGroup =
    "{\\pict\\pngblip\\picw2\\pich1\\picwgoal30\\pichgoal15 89504e470d0a1a0a}";

// The colour table starts with an empty entry, number 0, so \cf1 in the lines below is black and
// \cf2 the dark blue. Reordering the entries would recolour the text without changing any other
// line.
constexpr const char* kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Times New "
    "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue92;\\red255\\green0\\blue0;}\r\n";
// The second line is the time from reporttest::ExampleTime, which Options() installs as the clock;
// with the real clock this text could not be fixed. RTF font sizes count half points, so \fs36 is
// 18 points.
constexpr const char* kTitle =
    "\\cf2\\b\\fs36 Diagnostic Report\\par \r\n"
    "\\cf2\\b\\fs24 03/05/2024 09:07\\par \r\n"
    "\\cf2\\b\\fs36 \\par \r\n"
    "\\cf2\\b\\fs24 Diagnostic Type\\par \r\n"
    "\\cf2\\b\\fs24 \\par \r\n";
// The same bytes as Line("").
constexpr const char* kEmptyLine = "\\cf1\\fs20 \\par \r\n";
constexpr const char* kResultHeading =
    "\\cf2\\b\\fs24 Test Result\\par \r\n"
    "\\cf2\\b\\fs24 \\par \r\n";
constexpr const char* kEnd = "\\par }\r\n";

// Puts the text in as it stands, without escaping, so a caller passes the RTF form it expects to
// find in the file.
std::string Line(const std::string& text) {
    return "\\cf1\\fs20 " + text + "\\par \r\n";
}

// Asks the writer itself for the bytes, so the document tests prove only which sample stands
// where. The colours and sizes are checked separately, in
// ColourSamplesAreOneColourPicturesOf15By18Pixels.
std::string Sample(int index) {
    return CDiagReportWriter::ColourSample(index);
}

// No line end follows the picture's \par, so the empty line after it continues on the same line of
// the file.
std::string GraphPage() {
    return std::string("\\page \\cf2\\b\\fs24 Diagnostic Graph\\par \r\n") + kEmptyLine +
           kGraphGroup + "\\par " + kEmptyLine;
}

// Each test gets a new fixture, and with it an empty call list and the default picture.
class CDiagReportWriterTest : public reporttest::ReportTestBase {
protected:
    CDiagReportWriterTest() { m_owner.calls = &m_calls; }

    // The hooks capture the fixture, so the options must not outlive it. They replace the clock,
    // the wait, the clipboard and the busy display, which lets the tests run without a real delay
    // or clipboard.
    DiagReportOptions Options() {
        DiagReportOptions options;
        options.localTime = reporttest::ExampleTime;
        options.waitWithMessages = [this](int ms) {
            m_calls.push_back("wait " + std::to_string(ms));
        };
        // m_picture is read when the writer asks, so a test may change or clear it at any time
        // before the report is written.
        options.clipboardPicture = [this]() -> std::optional<ReportPicture> {
            m_calls.push_back("clipboard");
            return m_picture;
        };
        options.showBusy = [this](bool busy) { m_calls.push_back(busy ? "busy" : "idle"); };
        return options;
    }

    // The caller's order: header, the report, end.
    std::string Report(const DiagReportOptions& options) {
        ReportOutputFile file;
        EXPECT_TRUE(file.Create(m_path));
        CDiagReportWriter writer(m_owner, file, options);
        EXPECT_TRUE(writer.WriteRtfHeader());
        // The second argument 0 asks for the whole report; 1 is the header-only call, tested
        // further down. A result of 1 means success and 0 failure.
        EXPECT_EQ(writer.Write(file, 0), 1);
        EXPECT_TRUE(writer.WriteRtfEnd());
        EXPECT_TRUE(file.Close());
        return ReadAll(m_path);
    }
    std::string Report() { return Report(Options()); }

    FakeOwner m_owner;
    std::vector<std::string> m_calls;
    std::optional<ReportPicture> m_picture = kGraph;
    std::filesystem::path m_path = m_temp / "Temp.rtf";
};

// Two curves of type 1: the first takes samples 0 and 1, the second 2 and 3, and the empty third
// group adds nothing.
TEST_F(CDiagReportWriterTest, ASignatureReportIsWrittenByteForByte) {
    m_owner.types = {1, 1, 0};
    m_owner.texts[0] = {"Speed:                3", "Friction:             1.50 psi (25.0%)"};
    m_owner.texts[1] = {"Speed:                2"};
    const std::string expected =
        std::string(kHeader) + kTitle + Line("\tStd. Actuator Sig.") + kEmptyLine + kEmptyLine +
        kResultHeading + Sample(0) + Sample(1) + Line("  Current Signature") +
        Line("\tSpeed:                3") + Line("\tFriction:             1.50 psi (25.0%)") +
        kEmptyLine + Sample(2) + Sample(3) + Line("  Signature 1") +
        Line("\tSpeed:                2") + kEmptyLine + kEmptyLine + GraphPage() + kEnd;
    EXPECT_EQ(Report(), expected);
    // The order matters as much as the set: the results are collected before the busy display goes
    // on, the wait comes before the capture, and the clipboard is read only after the capture has
    // filled it, still within the busy span.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"results", "busy", "wait 100", "capture",
                                                 "clipboard", "idle"}));
}

// For type 2 the second sample is number 4 for each curve, while the first stays the curve's own:
// 2 for the second group and 5 for the third. Several result lines of one group share a single
// heading.
TEST_F(CDiagReportWriterTest, AStepReportMarksEveryCurveWithTheStepSample) {
    m_owner.types = {0, 2, 2};
    m_owner.texts[1] = {"Step 20.000  to 80.000     T86=1.250   sec.    Overshoot=0.000   %"};
    m_owner.texts[2] = {"Step 80.000  to 20.000     T86=1.500   sec.    Overshoot=2.000   %",
                        "Step 20.000  to 80.000     T86=1.000   sec.    Overshoot=0.000   %"};
    const std::string expected =
        std::string(kHeader) + kTitle + Line("\tStep Test") + kEmptyLine + kEmptyLine +
        kResultHeading + Sample(2) + Sample(4) + Line("  Signature 1") +
        Line("\t" + m_owner.texts[1][0]) + kEmptyLine + Sample(5) + Sample(4) +
        Line("  Signature 2") + Line("\t" + m_owner.texts[2][0]) +
        Line("\t" + m_owner.texts[2][1]) + kEmptyLine + kEmptyLine + GraphPage() + kEnd;
    EXPECT_EQ(Report(), expected);
}

TEST_F(CDiagReportWriterTest, OnlyTheFirstNonZeroGroupGivesTypeAndSamples) {
    struct Case {
        const char* name;
        std::array<int, kReportGroups> types;
        const char* typeText;
        int secondSampleOfGroup0;
    };
    // In the first case 6 decides, so group 0 keeps sample 1 although steps follow. In the second,
    // group 0 has type 0 but still has a result line, and it takes the step sample 4 because group
    // 1 is the first non-zero one. In the last, the unknown 5 gives "N/A" and the known 1 after it
    // is not tried.
    const Case cases[] = {
        {"extended first, step after", {6, 2, 2}, "\tExtended Act. Sig.", 1},
        {"empty, step, ramp", {0, 2, 3}, "\tStep Test", 4},
        {"ramp", {3, 0, 0}, "\tRamp Test", 1},
        {"unknown code", {5, 1, 0}, "\tN/A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_owner.types = c.types;
        // Clears what the round before left, so that only group 0 has a line.
        m_owner.texts = {};
        m_owner.texts[0] = {"a"};
        const std::string report = Report();
        EXPECT_NE(report.find(Line(c.typeText)), std::string::npos);
        EXPECT_NE(
            report.find(Sample(0) + Sample(c.secondSampleOfGroup0) + Line("  Current Signature")),
            std::string::npos);
    }
}

// The line given to group 0 must not appear: with all types zero the owner is not asked for
// results, and the result heading is left out too.
TEST_F(CDiagReportWriterTest, WithoutAnyGroupTheTypeIsNotAvailableAndNoResultIsAsked) {
    m_owner.types = {0, 0, 0};
    m_owner.texts[0] = {"never asked"};
    const std::string expected = std::string(kHeader) + kTitle + Line("\tN/A") + kEmptyLine +
                                 kEmptyLine + kEmptyLine + GraphPage() + kEnd;
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "results"), 0);
}

// All three groups have a type, so it is the missing lines alone that suppress the first two. The
// third keeps its own samples 5 and 6 instead of moving up to 0 and 1.
TEST_F(CDiagReportWriterTest, AGroupWithoutResultLinesHasNeitherSamplesNorName) {
    m_owner.types = {1, 1, 1};
    m_owner.texts[2] = {"only the third"};
    const std::string report = Report();
    EXPECT_EQ(report.find("Current Signature"), std::string::npos);
    EXPECT_EQ(report.find("Signature 1"), std::string::npos);
    EXPECT_NE(report.find(Sample(5) + Sample(6) + Line("  Signature 2") + Line("\tonly the third") +
                          kEmptyLine),
              std::string::npos);
    EXPECT_EQ(report.find(Sample(0)), std::string::npos);
}

// The given table replaces the built-in one as a whole: 4 now has a text, while 6, known by
// default, falls to "N/A".
TEST_F(CDiagReportWriterTest, AnotherProgramsTypeTextsAndNameIndent) {
    DiagReportOptions options = Options();
    options.typeTexts = {{1, "\tStd. Actuator Sig."},
                         {2, "\tStep Response"},
                         {3, "\tPositioner Sig."},
                         {4, "\tExtended Act. Sig."}};
    options.curveNameIndent = " ";
    m_owner.types = {4, 0, 0};
    m_owner.texts[0] = {"x"};
    const std::string report = Report(options);
    EXPECT_NE(report.find(Line("\tExtended Act. Sig.")), std::string::npos);
    // The searched text starts at the line's \cf1, so it matches one space of indent exactly and
    // would miss the default two.
    EXPECT_NE(report.find(Line(" Current Signature")), std::string::npos);
    m_owner.types = {6, 0, 0};
    EXPECT_NE(Report(options).find(Line("\tN/A")), std::string::npos);
}

TEST_F(CDiagReportWriterTest, NamesAndLinesCannotBreakTheDocument) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    };
    // The two bytes C3 A9 decode to 3 * 64 + 41 = 233, hex e9, and are written as one escape. The
    // three-byte character lies above 255 and becomes a single "?". A byte that starts no complete
    // UTF-8 sequence is escaped by its own value, as in the last two cases.
    const Case cases[] = {
        {"braces and backslash", "FV{1}\\par", "FV\\{1\\}\\\\par"},
        {"Latin-1 letter", "Vanne \xc3\xa9", "Vanne \\'e9"},
        {"wider than Latin-1", "\xe4\xb8\xad-7", "?-7"},
        {"not UTF-8", "A\xff", "A\\'ff"},
        {"cut sequence", "B\xc3", "B\\'c3"},
    };
    m_owner.types = {1, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text serves as curve name and as result line, so one search covers the escaping
        // of both.
        m_owner.names[0] = c.text;
        m_owner.texts[0] = {c.text};
        const std::string report = Report();
        EXPECT_NE(report.find(Line("  " + c.written) + Line("\t" + c.written)), std::string::npos);
    }
}

TEST_F(CDiagReportWriterTest, WithoutAPictureOnTheClipboardTheGraphPageKeepsItsLines) {
    m_picture.reset();
    m_owner.types = {0, 0, 0};
    const std::string report = Report();
    const std::string page = std::string("\\page \\cf2\\b\\fs24 Diagnostic Graph\\par \r\n") +
                             kEmptyLine + "\\par " + kEmptyLine + kEnd;
    // Without this check a report shorter than the page would make the subtraction below wrap
    // around, and substr would throw instead of giving a readable failure.
    ASSERT_GE(report.size(), page.size());
    EXPECT_EQ(report.substr(report.size() - page.size()), page);
}

// Neither the owner nor a hook may be touched, so the call list has to stay empty along with the
// file.
TEST_F(CDiagReportWriterTest, TheHeaderOnlyCallWritesNothing) {
    ReportOutputFile file;
    ASSERT_TRUE(file.Create(m_path));
    CDiagReportWriter writer(m_owner, file, Options());
    EXPECT_EQ(writer.Write(file, 1), 1);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(m_path), "");
    EXPECT_TRUE(m_calls.empty());
}

// On Linux /dev/full can be opened, but writes to it fail as on a full disk. So Create succeeds
// and the failure must already show in the header's result, then in each later call, with an error
// text kept in the file object.
TEST_F(CDiagReportWriterTest, AFileThatRefusesBytesFailsTheReportAndStopsWriting) {
    ReportOutputFile file;
    ASSERT_TRUE(file.Create("/dev/full"));
    m_owner.types = {1, 0, 0};
    m_owner.texts[0] = {"a"};
    CDiagReportWriter writer(m_owner, file, Options());
    EXPECT_FALSE(writer.WriteRtfHeader());
    EXPECT_EQ(writer.Write(file, 0), 0);
    EXPECT_FALSE(writer.WriteRtfEnd());
    EXPECT_FALSE(file.ErrorText().empty());
}

// The goal sizes in the prefix are 15 * 15 = 225 and 18 * 15 = 270 twips.
TEST_F(CDiagReportWriterTest, ColourSamplesAreOneColourPicturesOf15By18Pixels) {
    const std::array<QColor, kColourSamples> colours{
        QColor(255, 0, 0),     QColor(198, 0, 0), QColor(0, 0, 255),     QColor(0, 0, 165),
        QColor(132, 130, 255), QColor(0, 0, 0),   QColor(165, 162, 165),
    };
    const std::string prefix = "{\\pict\\pngblip\\picw15\\pich18\\picwgoal225\\pichgoal270 ";
    for (int i = 0; i < kColourSamples; ++i) {
        SCOPED_TRACE(i);
        const std::string sample = Sample(i);
        // These are the samples that come second in a pair, and their two leading spaces set them
        // apart from the first. Samples 0, 2 and 5 open a line and have none.
        const bool indented = i == 1 || i == 3 || i == 4 || i == 6;
        const std::string group = sample.substr(indented ? 2 : 0);
        EXPECT_EQ(sample.substr(0, 2) == "  ", indented);
        ASSERT_EQ(group.substr(0, prefix.size()), prefix);
        ASSERT_EQ(group.back(), '}');
        // Takes the hex digits between the prefix and the closing brace, hence the 1 subtracted
        // for the brace.
        const QByteArray png = QByteArray::fromHex(QByteArray::fromStdString(
            group.substr(prefix.size(), group.size() - prefix.size() - 1)));
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG"));
        ASSERT_EQ(image.size(), QSize(15, 18));
        // Each pixel is compared, since a wrong row layout could still decode to an image of the
        // right size.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(image.pixelColor(x, y), colours.at(i)) << x << "," << y;
            }
        }
    }
}

// Fixes the exact bytes, which decoding the image would not: a builder that began to compress
// would give the same picture but fail here.
TEST(ReportPictureTest, ASmallPngIsPinnedByteForByte) {
    // 1 x 1 white: signature, IHDR, IDAT (one stored deflate block), IEND.
    const ReportPicture picture = SolidColourPng(1, 1, 255, 255, 255);
    const std::string expected =
        "{\\pict\\pngblip\\picw1\\pich1\\picwgoal15\\pichgoal15 "
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de"
        "0000000f494441547801010400fbff00ffffff05fe02fe49666e2b"
        "0000000049454e44ae426082}";
    EXPECT_EQ(PictureGroup(picture), expected);
    // A width of zero gives no PNG bytes even though the height is valid.
    EXPECT_TRUE(SolidColourPng(0, 5, 1, 2, 3).png.empty());
}

}  // namespace diagreportwritertest
}  // namespace kv::appkit
