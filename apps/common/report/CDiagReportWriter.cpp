/*
 * Builds the RTF body of the report as strings and sends each one through WriteRaw, the single
 * place that touches the output file. WriteReport sets the order: title, diagnostic type, result
 * lines, then the graph page. The type code and result lines come from the owner, while the graph
 * travels by way of the clipboard, which the owner fills just before WritePicture reads it. A
 * refused write sets m_failed, which turns later writes into no-ops and decides the value returned
 * at the end.
 */
#include "report/CDiagReportWriter.h"

#include <algorithm>
#include <array>

#include "diagnostics/DiagnosticDataFile.h"
#include "hart/WaitWithMessages.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "report/ReportOutputFile.h"
#include "report/SwitchScope.h"
#include "report/TemplateCopy.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

// The outermost brace stays open here and is closed by kRtfEnd, so the two belong together. The
// colour table begins with an empty entry, index 0, which makes black 1 and dark blue 2, as kBlack
// and kDarkBlue expect.
constexpr const char* kRtfHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Times New "
    "Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue92;\\red255\\green0\\blue0;}\r\n";
constexpr const char* kRtfEnd = "\\par }\r\n";
constexpr const char* kPageBreak = "\\page ";
constexpr const char* kParagraphEnd = "\\par \r\n";
constexpr const char* kPictureEnd = "\\par ";
constexpr const char* kNotAvailableType = "\tN/A";
constexpr const char* kDateFormat = "%m/%d/%Y %H:%M";

// Colour table indexes and font sizes in half points.
constexpr int kBlack = 1;
constexpr int kDarkBlue = 2;
constexpr int kTitleSize = 36;
constexpr int kHeadingSize = 24;
constexpr int kLineSize = 20;

// The graph page waits this long for the owner to be drawn completely.
constexpr int kGraphSettleMs = 100;

// One past the last group: the value the search in WriteReport ends with when all groups are
// empty.
constexpr int kNoGroup = kReportGroups;

struct Sample {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    bool indented;  // led by two blanks
};
// kGroupSamples and kStepSample refer to these rows by position, so a moved row changes the
// colours of the curves.
constexpr std::array<Sample, kColourSamples> kSamples{{
    {255, 0, 0, false},
    {198, 0, 0, true},
    {0, 0, 255, false},
    {0, 0, 165, true},
    {132, 130, 255, true},  // the step sample
    {0, 0, 0, false},
    {165, 162, 165, true},
}};
constexpr int kSampleWidth = 15;
constexpr int kSampleHeight = 18;
constexpr const char* kSampleIndent = "  ";
constexpr int kStepSample = 4;
// The two samples of each group's curve.
constexpr std::array<std::array<int, 2>, kReportGroups> kGroupSamples{{{0, 1}, {2, 3}, {5, 6}}};

// strftime returns 0 when the text does not fit, which would give an empty date; the format needs
// about 16 of the 64 characters.
std::string FormatDate(const std::tm& time) {
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), kDateFormat, &time);
    return {text.data(), length};
}

}  // namespace

CDiagReportWriter::CDiagReportWriter(DiagReportOwner& owner, ReportOutputFile& file,
                                     DiagReportOptions options)
    : m_owner(owner), m_file(&file), m_options(std::move(options)) {}

CDiagReportWriter::~CDiagReportWriter() = default;

std::string CDiagReportWriter::ColourSample(int index) {
    // An index outside 0..6 throws std::out_of_range; a negative one becomes a huge unsigned value
    // and throws too.
    const Sample& sample = kSamples.at(static_cast<std::size_t>(index));
    const std::string group = PictureGroup(
        SolidColourPng(kSampleWidth, kSampleHeight, sample.red, sample.green, sample.blue));
    return sample.indented ? kSampleIndent + group : group;
}

bool CDiagReportWriter::WriteRtfHeader() {
    WriteRaw(kRtfHeader);
    return !m_failed;
}

// m_failed is not reset, so a header that could not be written makes the report return 0 as well.
// m_includeGraph is set only here: WriteReport called without Write leaves out the graph page.
int CDiagReportWriter::Write(ReportOutputFile& file, int headerOnly) {
    m_file = &file;
    m_includeGraph = 1;
    return headerOnly == 0 ? WriteReport() : 1;
}

bool CDiagReportWriter::WriteRtfEnd() {
    WriteRaw(kRtfEnd);
    return !m_failed;
}

int CDiagReportWriter::WriteReport() {
    WriteTitle();
    int group = 0;
    // Finds the first group with a type. Types 0, 2, 0 stop at group 1; types 0, 0, 0 end at 3,
    // which is kNoGroup, and the test result part is skipped.
    while (group < kReportGroups && m_owner.DiagnosticType(group) == 0) {
        ++group;
    }
    WriteDiagnosticType(group);
    if (group < kNoGroup) {
        WriteTestResult(group);
    }
    WriteLine("", kBlack);
    {
        const SwitchScope busy(m_options.showBusy, true);
        if (m_includeGraph != 0) {
            WriteGraphPage();
        }
    }
    return m_failed ? 0 : 1;
}

void CDiagReportWriter::WriteTitle() {
    WriteReportTitle();
}

void CDiagReportWriter::WriteReportTitle() {
    WriteParagraph("Diagnostic Report", kDarkBlue, kTitleSize, true);
    WriteParagraph(FormatDate(m_options.localTime ? m_options.localTime() : LocalTimeNow()),
                   kDarkBlue, kHeadingSize, true);
    WriteParagraph("", kDarkBlue, kTitleSize, true);
}

void CDiagReportWriter::WriteDiagnosticType(int group) {
    WriteHeading("Diagnostic Type");
    WriteParagraph("", kDarkBlue, kHeadingSize, true);
    // Without a group, group 0 is asked; its type is 0, which the default type texts do not list,
    // so the line reads N/A.
    WriteLine(TypeText(m_owner.DiagnosticType(group == kNoGroup ? 0 : group)), kBlack);
    WriteLine("", kBlack);
    WriteLine("", kBlack);
}

void CDiagReportWriter::WriteTestResult(int group) {
    WriteHeading("Test Result");
    WriteParagraph("", kDarkBlue, kHeadingSize, true);
    TestResultTexts texts;
    m_owner.BuildTestResultTexts(texts);
    // The type of the first used group decides for all curves. For a step test the sample pairs
    // are 0 and 4, 2 and 4, 5 and 4; otherwise they are 0 and 1, 2 and 3, 5 and 6.
    const bool step = m_owner.DiagnosticType(group) == kStepTestType;
    for (int k = 0; k < kReportGroups; ++k) {
        const auto& lines = texts.at(static_cast<std::size_t>(k));
        if (lines.empty()) {
            continue;
        }
        const auto& samples = kGroupSamples.at(static_cast<std::size_t>(k));
        WriteRaw(ColourSample(samples[0]));
        WriteRaw(ColourSample(step ? kStepSample : samples[1]));
        WriteLine(m_options.curveNameIndent + m_owner.CurveName(k), kBlack);
        for (const std::string& line : lines) {
            WriteLine("\t" + line, kBlack);
        }
        WriteLine("", kBlack);
    }
}

void CDiagReportWriter::WriteGraphPage() {
    WriteRaw(kPageBreak);
    WriteHeading("Diagnostic Graph");
    WriteLine("", kBlack);
    // The wait has to come before the capture, so that pending paint messages are handled before
    // the picture is taken.
    if (m_options.waitWithMessages) {
        m_options.waitWithMessages(kGraphSettleMs);
    } else {
        WaitWithMessages(kGraphSettleMs);
    }
    m_owner.CaptureGraphToClipboard();
    WritePicture();
    WriteLine("", kBlack);
}

// A missing picture is logged but does not set m_failed: the report goes on without it and can
// still return 1.
void CDiagReportWriter::WritePicture() {
    const auto picture = m_options.clipboardPicture ? m_options.clipboardPicture() : std::nullopt;
    if (picture) {
        WriteRaw(PictureGroup(*picture));
    } else {
        kv::devframework::FrameworkLog(kLogError,
                                       "The diagnostic report has no graph: no picture to paste");
    }
    WriteRaw(kPictureEnd);
}

void CDiagReportWriter::WriteParagraph(std::string_view text, int colour, int size, bool bold) {
    // Dark blue, 24 and bold give "\cf2\b\fs24 ", which is 12 point. The blank at the end closes
    // the last control word and does not show as text.
    WriteRaw(kv::hartcmds::StringPrintf(bold ? "\\cf%d\\b\\fs%d " : "\\cf%d\\fs%d ", colour, size));
    WriteRaw(RtfText(text));
    WriteRaw(kParagraphEnd);
}

void CDiagReportWriter::WriteHeading(std::string_view text) {
    WriteParagraph(text, kDarkBlue, kHeadingSize, true);
}

void CDiagReportWriter::WriteLine(std::string_view text, int colour) {
    WriteParagraph(text, colour, kLineSize, false);
}

// After the first refused write the file is not called again, so the callers need no checks of
// their own between parts.
void CDiagReportWriter::WriteRaw(std::string_view text) {
    if (!m_failed && !m_file->Write(text)) {
        m_failed = true;
    }
}

std::string CDiagReportWriter::TypeText(int code) const {
    const auto found =
        std::find_if(m_options.typeTexts.begin(), m_options.typeTexts.end(),
                     [code](const DiagTypeText& entry) { return entry.code == code; });
    return found == m_options.typeTexts.end() ? kNotAvailableType : found->text;
}

}  // namespace kv::appkit
