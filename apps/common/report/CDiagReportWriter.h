#pragma once
// The diagnostic report of a Diagnostic Graph dialog as an RTF document: a title with the date,
// the type of the test shown, the result lines of up to three curves, each marked by two colour
// samples, and a second page with the picture of the graph. Lives on the stack of the owner's
// Print Report for one report and writes to the file the caller opened; the caller writes the
// header before Write and the end after it. UI thread only (the graph is drawn and the clipboard
// read).

#include <array>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/ReportPicture.h"

namespace kv::appkit {

class ReportOutputFile;

inline constexpr int kReportGroups = 3;
// The result lines of the curves of groups 0, 1 and 2.
using TestResultTexts = std::array<std::vector<std::string>, kReportGroups>;

// What the writer reads of the graph that owns it.
class DiagReportOwner {
public:
    virtual ~DiagReportOwner() = default;
    // The diagnostic type code of group 0, 1 or 2; 0 for an empty group.
    virtual int DiagnosticType(int group) const = 0;
    // The name of the curve of group 0, 1 or 2.
    virtual std::string CurveName(int group) const = 0;
    // Fills the three lists with the result lines of the curves shown (emptied first).
    virtual void BuildTestResultTexts(TestResultTexts& texts) = 0;
    // Draws the graph on white and puts its picture on the clipboard.
    virtual void CaptureGraphToClipboard() = 0;
};

// The text of a diagnostic type code ("\tStep Test").
struct DiagTypeText {
    int code = 0;
    const char* text = "";
};

// Where the programs' reports differ, and the seams tests replace. The defaults are the first
// positioner's report.
struct DiagReportOptions {
    // Codes not listed give "\tN/A".
    std::vector<DiagTypeText> typeTexts = {{1, "\tStd. Actuator Sig."},
                                           {2, "\tStep Test"},
                                           {3, "\tRamp Test"},
                                           {6, "\tExtended Act. Sig."}};
    // Put before a curve's name in its line under the samples.
    std::string curveNameIndent = "  ";
    // The picture the owner's capture left on the clipboard.
    std::function<std::optional<ReportPicture>()> clipboardPicture = ClipboardPicture;
    // Lets the windows draw for so long before the graph is captured.
    std::function<void(int milliseconds)> waitWithMessages;
    std::function<void(bool busy)>
        showBusy;                        // the wait cursor; calls nest (true, true, false, false)
    std::function<std::tm()> localTime;  // now, for the date under the title
};

// The type code of a step test: its curves' second sample is the step sample.
inline constexpr int kStepTestType = 2;
inline constexpr int kColourSamples = 7;

class CDiagReportWriter {
public:
    CDiagReportWriter(DiagReportOwner& owner, ReportOutputFile& file,
                      DiagReportOptions options = {});
    virtual ~CDiagReportWriter();
    CDiagReportWriter(const CDiagReportWriter&) = delete;
    CDiagReportWriter& operator=(const CDiagReportWriter&) = delete;

    // Each returns false when the file refused bytes (the file keeps its error text); once a
    // write failed, nothing more is written.
    [[nodiscard]] bool WriteRtfHeader();
    // Keeps `file`, includes the graph; `headerOnly` 0 writes the report and returns its result,
    // otherwise 1.
    [[nodiscard]] int Write(ReportOutputFile& file, int headerOnly);
    [[nodiscard]] bool WriteRtfEnd();

    // 1 when every part was written, 0 when the file refused bytes.
    int WriteReport();

    // The RTF of colour sample 0..6, its leading blanks included.
    static std::string ColourSample(int index);

private:
    void WriteTitle();
    void WriteReportTitle();
    void WriteDiagnosticType(int group);
    void WriteTestResult(int group);
    void WriteGraphPage();
    void WritePicture();
    void WriteParagraph(std::string_view text, int colour, int size, bool bold);
    void WriteHeading(std::string_view text);
    void WriteLine(std::string_view text, int colour);
    void WriteRaw(std::string_view text);
    std::string TypeText(int code) const;

    DiagReportOwner& m_owner;
    ReportOutputFile* m_file;
    DiagReportOptions m_options;
    int m_includeGraph = 0;
    bool m_failed = false;
};

}  // namespace kv::appkit
