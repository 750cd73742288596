// The program's curve export from the Diagnostic Graph: "Temp.csv" in the temporary folder, the
// parameter block by the slots present, the data lines over the longest series (display series
// of extended signatures), the information columns converted to the current unit, no result
// table and no spreadsheet for curves of differing kinds, the spreadsheet started by its
// registered program or the desktop, and the messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DiagGraphTestSupport.h"
#include "Jvp2xrDiagFixture.h"
#include "diagnostics/CurveExport.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagProcessing.h"
#include "kv/platform/ProfileFile.h"

namespace kv::jvp2xr::curve_export_test {

namespace ak = kv::appkit;
using Floats = std::vector<float>;
using ak::diag_test::Ramp;

// Nothing is run from this path: the starter is a callback that records its arguments, so the path
// need not exist.
constexpr const char* kExcel = "/opt/office/excel";

// Exports go to a real file in a temporary folder of the test's own, while the device, the dialogs
// and the starting of programs are replaced by recorders.
class Jvp2xrCurveExportTest : public test::Jvp2xrDiagScratch {
protected:
    Jvp2xrCurveExportTest() {
        // By now the members are built and TMPDIR already points here, but the folder itself still
        // has to be made before an export can write to it.
        std::filesystem::create_directories(m_temp);
        SyncDiagnosticsContext();
        // The device's unit and the model's are set to the same code, so both agree on the unit to
        // convert to.
        m_device.bytes["Pressure Units"] = {6};
        m_model.SetPressureUnitCode(6);
        m_model.SetOptions(GraphModelOptions());
    }

    // Slot 0 holds a step test of `samples` points with its command curve of as many.
    void CurrentStep(std::size_t samples) {
        // The series come in the order of the columns: X and Y of curve 1, then X and Y of curve
        // 2. Ramp takes a count, a start and a step, so a step of 0 gives the constant command of
        // 80.
        ak::Diagnostics().diagCurves = {Ramp(samples, 0, 1), Ramp(samples, 20, 0.5F),
                                        Ramp(samples, 0, 1), Ramp(samples, 80, 0)};
        m_model.Slot(0).kind = 2;
        // Comes after the curves and the kind are set, since it prepares the model from them.
        m_model.Initialise();
    }
    static ak::ChosenCurves Record(const char* kind, const char* caption, ak::DiagCurveSet curves) {
        return ak::diag_test::ChosenRecord(kind, caption, std::move(curves));
    }
    // Runs the export with both ways of opening replaced. The outcomes are read from the members
    // when the callback runs, so a test can change them between exports.
    ak::CurveExportOutcome Export() {
        return ak::ExportCurves(m_model, ak::TempFolderExportPath(),
                                ak::SpreadsheetOpener(
                                    [this](const std::vector<std::string>& argv) {
                                        m_started.push_back(argv);
                                        return m_startOutcome;
                                    },
                                    [this](const std::string& target) {
                                        m_desktop.push_back(target);
                                        return m_desktopOpens;
                                    }));
    }
    // Binary mode keeps "\r\n" as written, which the exact comparisons rely on.
    static std::string Written() {
        std::ifstream in(ak::TempFolderExportPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The data lines of the written text: the lines after "X,Y,..." up to the result table.
    static std::vector<std::string> DataLines(const std::string& text) {
        // Gives an empty list when the title row is missing, so a caller checks the count before
        // it uses an index.
        std::vector<std::string> lines;
        const std::string titles = "X,Y,X,Y,X,Y,X,Y,X,Y,X,Y\r\n";
        std::size_t at = text.find(titles);
        if (at == std::string::npos) {
            return lines;
        }
        at += titles.size();
        for (std::size_t end = text.find("\r\n", at); end != std::string::npos;
             at = end + 2, end = text.find("\r\n", at)) {
            const std::string line = text.substr(at, end - at);
            if (line.empty() || line[0] == '<') {
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }
    // The messages pile up over a test; this gives those after the first ones counted. The start
    // is held to the list's length, so a count that is too large gives an empty list.
    std::vector<std::string> ToldSince(std::size_t first) const {
        const std::vector<std::string> told = Told();
        return {told.begin() + static_cast<std::ptrdiff_t>(std::min(first, told.size())),
                told.end()};
    }
    static void RegisterExcel() {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("App Paths", "Excel.exe", kExcel,
                                                            kv::devframework::GetSettingsPath()));
    }

    // Must be declared before m_tmpdir, which reads it while the members are being built in order
    // of declaration.
    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    // Sends the temporary folder to the test's own directory, which is where TempFolderExportPath
    // looks.
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    ak::diag_test::FakeDiagDevice m_device;
    ak::diag_test::RecordingSurface m_surface;
    ak::diag_test::FakeGraphDialogs m_dialogs;
    // Keeps references to the three members above it, so it has to stay declared after them.
    ak::DiagGraphModel m_model{m_device, m_surface, m_dialogs};
    // One entry for each start, holding the program followed by its arguments.
    std::vector<std::vector<std::string>> m_started;
    ak::StartOutcome m_startOutcome = ak::StartOutcome::Started;
    std::vector<std::string> m_desktop;
    bool m_desktopOpens = true;
};

TEST_F(Jvp2xrCurveExportTest, LongestSeriesGivesTheLinesAndShorterOnesEmptyCells) {
    CurrentStep(120);
    m_model.ApplyChosen(
        1, Record("STEP", "c1",
                  {Ramp(80, 0, 1), Ramp(80, 30, 0.5F), Ramp(80, 0, 1), Ramp(80, 70, 0)}));
    RegisterExcel();
    ASSERT_EQ(Export(), ak::CurveExportOutcome::Opened);
    EXPECT_EQ(ak::TempFolderExportPath(), m_temp / "Temp.csv");
    const std::string text = Written();
    const std::vector<std::string> lines = DataLines(text);
    // Slot 0 has 120 samples and slot 1 has 80; the longer series sets the number of lines.
    ASSERT_EQ(lines.size(), 120U);
    // The four blank cells of a slot without a value on that line.
    const std::string noSlot = " , " + std::string(" , ") + " , " + " , ";
    // Index 79 is the last sample of slot 1. The values follow from the ramps: 20 + 79 x 0.5 =
    // 59.5 and 30 + 79 x 0.5 = 69.5. Slot 2 holds nothing, so its cells are blank.
    EXPECT_EQ(lines[79],
              "79.000000, 59.500000, 79.000000, 80.000000, 79.000000, 69.500000, "
              "79.000000, 70.000000, " +
                  noSlot);
    // One line further slot 1 has run out, so two blank groups follow: one for the series that
    // ended and one for the slot that was never filled.
    EXPECT_EQ(lines[80], "80.000000, 60.000000, 80.000000, 80.000000, " + noSlot + noSlot);
    EXPECT_EQ(lines[119].substr(0, 12), "119.000000, ");
    // Two step tests agree: the result table ends the file.
    EXPECT_NE(text.find("\r\n<result kind 2>\r\n"), std::string::npos);
}

// Slot 1 is left empty on purpose: its four columns must still be there, so that the second slot
// keeps its place in the ninth cell.
TEST_F(Jvp2xrCurveExportTest, ParameterBlockOfTheCurrentAndTheSecondSlot) {
    CurrentStep(2);
    m_model.ApplyChosen(2, Record("STEP", "c2", {{1}, {2}, {}, {}}));
    ASSERT_EQ(Export(), ak::CurveExportOutcome::Opened);
    const std::string text = Written();
    // The block leaves each record in its own unit: the supply pressure stays 2.25bar beside the
    // current curve's psi.
    const std::string want =
        "Current,,,,,,,,T-STEP\r\n"
        ",,,,,,,,c2\r\n"
        "Speed,0.000000,,,,,,,Speed,1.500000,\r\n"
        "Supply Pressure,0.00psi,,,,,,,Supply Pressure,2.25bar,\r\n"
        "Double Acting,No,,,,,,,Double Acting,Yes,\r\n"
        "Start Position,0.00,,,,,,,Start Position,20.00,\r\n"
        "End Position,0.00,,,,,,,End Position,80.00,\r\n"
        "Curve1,,Curve2,,Curve1,,Curve2,,Curve1,,Curve2,\r\n"
        "X,Y,X,Y,X,Y,X,Y,X,Y,X,Y\r\n";
    // Compares the beginning alone; the data lines and the result table follow.
    EXPECT_EQ(text.substr(0, want.size()), want);
}

// A caption is the record's own text (tag, date, what the user typed): it keeps its cell, and a
// spreadsheet does not take it for a formula.
TEST_F(Jvp2xrCurveExportTest, RecordTextsKeepTheirCellAndAreNoFormula) {
    // A comma, a quote or a line break puts the cell in quotes, with inner quotes doubled. A text
    // that begins with =, +, - or @ first gets an apostrophe. The HYPERLINK case needs both, and
    // its apostrophe stands inside the quotes. The hyphen within V-101 changes nothing.
    struct Case {
        const char* caption;
        const char* cell;
    };
    for (const Case& c :
         {Case{"V-101 2026-12-14", "V-101 2026-12-14"}, Case{"TAG,7", "\"TAG,7\""},
          Case{"say \"hi\"", "\"say \"\"hi\"\"\""}, Case{"two\r\nlines", "\"two\r\nlines\""},
          Case{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""}, Case{"+1", "'+1"},
          Case{"-cmd", "'-cmd"}, Case{"@SUM(A1)", "'@SUM(A1)"}}) {
        SCOPED_TRACE(c.caption);
        CurrentStep(2);
        m_model.ApplyChosen(2, Record("STEP", c.caption, {{1}, {2}, {}, {}}));
        ASSERT_EQ(Export(), ak::CurveExportOutcome::Opened);
        const std::string text = Written();
        // Eight commas lead to the slot's first cell. Checking the line end as well shows that the
        // caption did not spill into another cell.
        const std::string want = std::string("Current,,,,,,,,T-STEP\r\n,,,,,,,,") + c.cell + "\r\n";
        EXPECT_EQ(text.substr(0, want.size()), want);
    }
}

TEST_F(Jvp2xrCurveExportTest, ExtendedSlotExportsItsDisplaySeriesOthersTheirRawSeries) {
    // The raw series have two samples and the display series one, so the number of lines also
    // tells which set was exported.
    const ak::DiagCurveSet raw{{1, 2}, {10, 20}, {3, 4}, {30, 40}};
    const ak::DiagCurveSet display{{14.5F}, {11}, {43.5F}, {31}};
    struct Case {
        const char* name;
        int kind;
        const char* firstLine;
    };
    const Case cases[] = {
        {"extended", 6, "14.500000, 11.000000, 43.500000, 31.000000, "},
        {"standard", 1, "1.000000, 10.000000, 3.000000, 30.000000, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ak::Diagnostics().diagCurves = raw;
        // Present in both cases, so the standard signature has to pass over it and not just find
        // it missing.
        ak::Diagnostics().plotCurves[0] = display;
        m_model.Slot(0).kind = c.kind;
        m_model.Slot(0).isSignature = c.kind == 1;
        m_model.Slot(0).isExtended = c.kind == 6;
        // Builds the text without writing a file or opening anything.
        const std::vector<std::string> lines = DataLines(ak::CurveExportText(m_model));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, std::strlen(c.firstLine)), c.firstLine);
        EXPECT_EQ(lines.size(), c.kind == 6 ? 1U : 2U);
    }
}

TEST_F(Jvp2xrCurveExportTest, InformationColumnsInTheCurrentUnit) {
    ak::Diagnostics().diagCurves = {Ramp(9, 10, 1), Ramp(9, 10, 10), Ramp(9, 12, 1),
                                    Ramp(9, 10, 10)};
    m_model.Slot(0).kind = 1;
    m_model.Slot(0).isSignature = true;
    // The speed column must show the level, 5, and not the value of 2.5 set beside it.
    m_model.Slot(0).speedLevel = 5;
    m_model.Slot(0).speedValue = 2.5F;
    m_model.Slot(0).responseOpen = 1.25F;
    m_model.Slot(0).friction = 3;
    m_model.Slot(0).supplyPressure = 35;
    // Slot 1: a standard signature recorded in bar, with its response times; the device is in
    // psi, so friction, spring range and supply are converted (x 14.503263).
    ak::ChosenCurves bar = Record(
        "SIG-C", "c1", {Ramp(9, 1, 0.1F), Ramp(9, 10, 10), Ramp(9, 1.2F, 0.1F), Ramp(9, 10, 10)});
    bar.responseOpen = 0.75F;
    bar.responseClosed = 0.5F;
    bar.lowerSpring = -1;  // not known: estimated from the curves
    m_model.ApplyChosen(1, bar);
    ASSERT_EQ(Export(), ak::CurveExportOutcome::Opened);
    ASSERT_EQ(m_dialogs.infoExported.size(), 1U);
    const ak::DiagInfoColumns& columns = m_dialogs.infoExported[0];
    ASSERT_TRUE(columns[0].has_value());
    EXPECT_FLOAT_EQ(columns[0]->speed, 5);
    EXPECT_FLOAT_EQ(columns[0]->responseOpen, 1.25F);
    EXPECT_FLOAT_EQ(columns[0]->friction, 3);
    EXPECT_FLOAT_EQ(columns[0]->supplyPressure, 35);
    ASSERT_TRUE(columns[1].has_value());
    constexpr double kBarToPsi = 14.503263;
    EXPECT_FLOAT_EQ(columns[1]->speed, 3);
    EXPECT_FLOAT_EQ(columns[1]->responseOpen, 0.75F);
    EXPECT_FLOAT_EQ(columns[1]->responseClosed, 0.5F);
    // The two pressure curves lie 0.2 bar apart (1.0 and 1.2 at the start), and friction is half
    // of that, 0.1 bar.
    EXPECT_NEAR(columns[1]->friction, 0.1 * kBarToPsi, 1e-4);
    // The line midway between the curves runs from 1.1 to 1.9 bar. Each end moves outwards by a
    // tenth of that 0.8 bar span, which gives 1.02 and 1.98 bar, about 14.79 and 28.72 psi.
    EXPECT_NEAR(columns[1]->lowerSpring, (1.1 - 0.08) * kBarToPsi, 1e-4);
    EXPECT_NEAR(columns[1]->upperSpring, (1.9 + 0.08) * kBarToPsi, 1e-4);
    EXPECT_NEAR(columns[1]->supplyPressure, 2.25 * kBarToPsi, 1e-4);
    // A slot without curves gives no column at all, rather than a column of zeros.
    EXPECT_FALSE(columns[2].has_value());
}

TEST_F(Jvp2xrCurveExportTest, CurvesOfDifferingKindsAreWrittenWithoutResultAndNotOpened) {
    CurrentStep(4);
    m_model.ApplyChosen(
        1, Record("SIG-POS", "c1", {Ramp(4, 0, 1), Ramp(4, 0, 1), Ramp(4, 3, -1), Ramp(4, 3, -1)}));
    // With the program registered, the absence of a start below comes from the differing kinds and
    // not from a missing registration.
    RegisterExcel();
    EXPECT_EQ(Export(), ak::CurveExportOutcome::NoResult);
    const std::string text = Written();
    // The data is still written in full: four samples in each slot give four lines.
    EXPECT_EQ(DataLines(text).size(), 4U);
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_TRUE(m_started.empty());
    EXPECT_TRUE(m_desktop.empty());
    // Leaving the file unopened is not treated as an error, so the user gets no message.
    EXPECT_TRUE(Told().empty());
}

TEST_F(Jvp2xrCurveExportTest, TheSpreadsheetProgramOrTheDesktopOpensTheFile) {
    struct Case {
        const char* name;
        bool registered;
        ak::StartOutcome start;
        bool desktopOpens;
        ak::CurveExportOutcome outcome;
        bool started;
        bool desktop;
    };
    // A registered program that fails to start does not fall back on the desktop: the second row
    // expects no desktop call, although the desktop would have opened the file. The start outcome
    // in the unregistered rows plays no part.
    const Case cases[] = {
        {"registered", true, ak::StartOutcome::Started, true, ak::CurveExportOutcome::Opened, true,
         false},
        {"registered, not startable", true, ak::StartOutcome::NotExecutable, true,
         ak::CurveExportOutcome::OpenFailed, true, false},
        {"not registered: the desktop", false, ak::StartOutcome::Started, true,
         ak::CurveExportOutcome::Opened, false, true},
        {"not registered, no desktop opener", false, ak::StartOutcome::Started, false,
         ak::CurveExportOutcome::OpenFailed, false, true},
    };
    CurrentStep(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_started.clear();
        m_desktop.clear();
        // The messages cannot be cleared like the two lists above, so their count is noted before
        // each export.
        const std::size_t toldBefore = Told().size();
        if (c.registered) {
            RegisterExcel();
        } else {
            // A null value deletes the key, which is needed because the cases before have
            // registered the program in the same settings.
            ASSERT_TRUE(kv::platform::WritePrivateProfileString(
                "App Paths", "Excel.exe", nullptr, kv::devframework::GetSettingsPath()));
        }
        m_startOutcome = c.start;
        m_desktopOpens = c.desktopOpens;
        EXPECT_EQ(Export(), c.outcome);
        const std::string file = ak::TempFolderExportPath().string();
        using Starts = std::vector<std::vector<std::string>>;
        // The file's path is passed as the single argument after the program.
        const Starts wantStarted = c.started ? Starts{{kExcel, file}} : Starts{};
        EXPECT_EQ(m_started, wantStarted);
        EXPECT_EQ(m_desktop,
                  c.desktop ? std::vector<std::string>{file} : std::vector<std::string>{});
        const bool failed = c.outcome == ak::CurveExportOutcome::OpenFailed;
        // Both ways of failing give the same message.
        EXPECT_EQ(ToldSince(toldBefore),
                  failed ? std::vector<std::string>{"Excel not installed properly"}
                         : std::vector<std::string>{});
        // The export comes before the opening, so there is a file even when nothing could open it.
        EXPECT_FALSE(Written().empty());
    }
}

TEST_F(Jvp2xrCurveExportTest, NothingToExportAndAFileThatCannotBeCreated) {
    RegisterExcel();
    EXPECT_EQ(Export(), ak::CurveExportOutcome::NoCurves);
    EXPECT_EQ(Told(), std::vector<std::string>{"No curves to export"});
    // The check for curves comes before the file is created, so not even an empty file is left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(ak::TempFolderExportPath()));

    CurrentStep(3);
    // The folder "gone" is not created, so opening the file fails with ENOENT although there are
    // curves.
    const std::filesystem::path missing = m_temp / "gone" / "Temp.csv";
    EXPECT_EQ(ak::ExportCurves(m_model, missing,
                               ak::SpreadsheetOpener([this](const std::vector<std::string>& argv) {
                                   m_started.push_back(argv);
                                   return ak::StartOutcome::Started;
                               })),
              ak::CurveExportOutcome::FileFailed);
    char cause[128];
    std::snprintf(cause, sizeof cause, "The file could not be opened or created (cause %d).",
                  ENOENT);
    // Skips the message of the first export. The expected text joins the error number with the
    // system's own description of it, both taken from the platform rather than written out.
    EXPECT_EQ(ToldSince(1),
              std::vector<std::string>{std::string(cause) + ": " + std::strerror(ENOENT)});
    // Without a written file the starter must not be called, although the program is registered.
    EXPECT_TRUE(m_started.empty());
}

}  // namespace kv::jvp2xr::curve_export_test
