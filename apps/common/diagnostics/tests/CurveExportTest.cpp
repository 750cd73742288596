/*
 * Checks the CSV text made from the graph model's slots, and the writing and opening of that file.
 * The fixture joins a real DiagGraphModel to a fake device, surface and dialogs; a test sets the
 * shared Diagnostics() curves and slot 0, calls Initialise, then adds comparison records with
 * ApplyChosen. The text is compared whole or by fragments, and the tables handed to the fake
 * dialogs are inspected beside it. The last two tests run ExportCurves with a callback in place of
 * the program that opens the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DiagGraphTestSupport.h"
#include "DiagTestSupport.h"
#include "diagnostics/CurveExport.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit::curve_export_test {

using diag_test::FakeDiagDevice;
using diag_test::FakeGraphDialogs;
using diag_test::Ramp;
using diag_test::RecordingSurface;

// A blank cell is a space where the number would be, followed by the same comma and space that end
// a numeric cell.
std::string EmptyCells(int count) {
    std::string cells;
    for (int i = 0; i < count; ++i) {
        cells += " , ";
    }
    return cells;
}

// Members are constructed in declaration order, so the model comes last: it is built from the
// device, surface and dialogs above it.
class CurveExportTest : public ::testing::Test {
protected:
    CurveExportTest() {
        device.bytes["Pressure Units"] = {6};
        device.numbers["Supply Pressure"] = 35.0;
    }
    // Makes slot 0 a step test whose second curve rises from 40 by 2 per point while the fourth
    // falls from 60 by 2. Curves, unit code and slot fields are set before Initialise, so that it
    // finds them in place. Unit code 6 shows up as psi in the expected text.
    void OpenWithStep(std::size_t points) {
        Diagnostics().diagCurves = {Ramp(points, 0, 1), Ramp(points, 40, 2), Ramp(points, 0, 1),
                                    Ramp(points, 60, -2)};
        model.SetPressureUnitCode(6);
        model.Slot(0).kind = 2;
        model.Slot(0).rangeLow = 40;
        model.Slot(0).rangeHigh = 60;
        model.Initialise();
    }
    static ChosenCurves Record(const char* kind, const char* caption, DiagCurveSet curves) {
        return diag_test::ChosenRecord(kind, caption, std::move(curves));
    }

    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    FakeDiagDevice device;
    RecordingSurface surface;
    FakeGraphDialogs dialogs;
    DiagGraphModel model{device, surface, dialogs};
};

// The whole text is compared, so a change to a comma, line ending or number format fails here.
TEST_F(CurveExportTest, CurrentResultAloneIsWrittenExactly) {
    OpenWithStep(9);
    std::string want =
        "Current,,,,,,,,\r\n"
        ",,,,,,,,\r\n"
        "Speed,0.000000,,,,,,,\r\n"
        "Supply Pressure,35.00psi,,,,,,,,\r\n"
        "Double Acting,No,,,,,,,,\r\n"
        "Start Position,40.00,,,,,,,,\r\n"
        "End Position,60.00,,,,,,,,\r\n"
        "Curve1,,Curve2,,Curve1,,Curve2,,Curve1,,Curve2,\r\n"
        "X,Y,X,Y,X,Y,X,Y,X,Y,X,Y\r\n";
    for (int i = 0; i < 9; ++i) {
        char line[128];
        // For i = 1 this gives 1, 42, 1 and 58 with six decimals. The eight blank cells that
        // follow stand for the four columns of each of the two empty comparison slots.
        std::snprintf(line, sizeof line, "%f, %f, %f, %f, ", static_cast<double>(i),
                      40.0 + 2 * i, static_cast<double>(i), 60.0 - 2 * i);
        want += line + EmptyCells(8) + "\r\n";
    }
    want += "<result kind 2>\r\n";
    EXPECT_EQ(CurveExportText(model), want);
    ASSERT_EQ(dialogs.resultsExported.size(), 1U);
    EXPECT_TRUE(dialogs.infoExported.empty());
}

// Each slot's block is four cells wide, like its four data columns, so slot 1 starts at cell 4 and
// slot 2 at cell 8, counted from 0. With slot 1 empty, its cells remain as extra commas and slot 2
// keeps its place; with slot 2 empty, the line ends after slot 1.
TEST_F(CurveExportTest, ParameterBlockFollowsTheFilledCaptions) {
    struct Case {
        const char* name;
        const char* caption1;  // nullptr: slot left empty
        const char* caption2;
        const char* speedLine;
        const char* actingLine;
    };
    const Case cases[] = {
        {"three slots", "c1", "c2", "Speed,0.000000,,,Speed,1.500000,,,Speed,1.500000,\r\n",
         "Double Acting,No,,,Double Acting,Yes,,,Double Acting,Yes,\r\n"},
        {"slots 0 and 1", "c1", nullptr, "Speed,0.000000,,,Speed,1.500000,\r\n",
         "Double Acting,No,,,Double Acting,Yes,\r\n"},
        {"slots 0 and 2", nullptr, "c2", "Speed,0.000000,,,,,,,Speed,1.500000,\r\n",
         "Double Acting,No,,,,,,,Double Acting,Yes,\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened again for each case, and this has to empty the comparison slots: a slot 2 left
        // from the first case would lengthen the lines the second one expects.
        OpenWithStep(2);
        if (c.caption1 != nullptr) {
            model.ApplyChosen(1, Record("STEP", c.caption1, {{1}, {2}, {}, {}}));
        }
        if (c.caption2 != nullptr) {
            model.ApplyChosen(2, Record("STEP", c.caption2, {{1}, {2}, {}, {}}));
        }
        const std::string text = CurveExportText(model);
        EXPECT_NE(text.find(c.speedLine), std::string::npos) << text;
        EXPECT_NE(text.find(c.actingLine), std::string::npos) << text;
        // These values belong to the chosen records, not to slot 0, whose own lines read 35.00psi,
        // 40.00 and 60.00.
        EXPECT_NE(text.find("Supply Pressure,2.25bar"), std::string::npos);
        EXPECT_NE(text.find("Start Position,20.00"), std::string::npos);
        EXPECT_NE(text.find("End Position,80.00"), std::string::npos);
    }
}

TEST_F(CurveExportTest, ColumnsOfUnequalLengthFillWithEmptyCells) {
    OpenWithStep(1);
    model.ApplyChosen(1, Record("STEP", "c1", {{1, 2, 3}, {4, 5, 6}, {7}, {8}}));
    const std::string text = CurveExportText(model);
    // In the third row slot 0 has run out after one point, giving four blanks. Slot 1 still has 3
    // and 6, but its second pair ended after one point; those two cells and the four of slot 2
    // make six blanks.
    const std::string last = EmptyCells(4) + "3.000000, 6.000000, " + EmptyCells(6) + "\r\n<result";
    EXPECT_NE(text.find(last), std::string::npos) << text;
}

// 100 kPa is about 14.5038 psi, so the converted number must appear and the raw 100.000000 must
// not. Slot 0 holds only 0, 40, 0 and 60 and cannot produce either text.
TEST_F(CurveExportTest, ExtendedSignatureSlotExportsItsDisplayCopy) {
    scratch.SetDiag("Smooth", "0");
    OpenWithStep(1);
    Diagnostics().dgnFileKind = DgnFileKind::Jvp21;
    ChosenCurves extended = Record("SIG-EXT", "c1", {{100}, {10}, {300}, {90}});
    extended.pressureUnit = 12;  // kPa in the file, psi on the device
    model.ApplyChosen(1, extended);
    const std::string text = CurveExportText(model);
    EXPECT_NE(text.find(", 14.503"), std::string::npos) << text;
    EXPECT_EQ(text.find("100.000000"), std::string::npos) << text;
}

TEST_F(CurveExportTest, SignatureSlotsExportTheInformationTable) {
    OpenWithStep(1);
    // The two pressure curves run from 10 to 18 and from 12 to 20 over the same travel, a steady
    // gap of 2 from which a friction above zero can be found.
    model.ApplyChosen(1, Record("SIG-C", "c1",
                                {Ramp(9, 10, 1), Ramp(9, 10, 10), Ramp(9, 12, 1), Ramp(9, 10, 10)}));
    const std::string text = CurveExportText(model);
    // The unit labels are those of the current result, which is no signature here.
    EXPECT_NE(text.find("<info >"), std::string::npos) << text;
    ASSERT_EQ(dialogs.infoExported.size(), 1U);
    const DiagInfoColumns& columns = dialogs.infoExported[0];
    EXPECT_FALSE(columns[0].has_value());  // the current result is a step test
    ASSERT_TRUE(columns[1].has_value());
    // The table has one optional column per slot, and -1 stands for no response time.
    EXPECT_EQ(columns[1]->responseOpen, -1.0F);
    EXPECT_EQ(columns[1]->speed, 1.5F);
    EXPECT_GT(columns[1]->friction, 0.0F);
}

TEST_F(CurveExportTest, CurrentExtendedSignatureExportsItsHysteresis) {
    scratch.SetDiag("Smooth", "0");
    // Set before Initialise, so that the offline state already holds when the model is set up.
    Diagnostics().context.offline = true;  // no device values for the extended signature
    // The closing half runs downwards, as measured.
    Diagnostics().diagCurves = {Ramp(11, 10, 1), Ramp(11, 0, 10), Ramp(11, 24, -1),
                                Ramp(11, 100, -10)};
    model.Slot(0).kind = 6;
    model.Slot(0).isExtended = true;
    model.Slot(0).speedValue = 0.5F;
    model.Initialise();
    model.ApplyChosen(1, Record("SIG-C", "c1",
                                {Ramp(9, 10, 1), Ramp(9, 10, 10), Ramp(9, 12, 1), Ramp(9, 10, 10)}));
    // A copy taken before the export, so that the last check compares against the original order
    // and not against the same object.
    const DiagCurveSet before = Diagnostics().diagCurves;
    (void)CurveExportText(model);
    ASSERT_EQ(dialogs.infoExported.size(), 1U);
    const DiagInfoColumns& columns = dialogs.infoExported[0];
    ASSERT_TRUE(columns[0].has_value());
    EXPECT_EQ(columns[0]->speed, 0.5F);
    EXPECT_EQ(columns[0]->responseOpen, -1.0F);
    EXPECT_EQ(columns[0]->responseClosed, -1.0F);
    // At travel 0 the curves read 10 and 14, at travel 50 they read 15 and 19: a gap of 4
    // throughout, hence 2. Pairing the points by index without turning the falling half round
    // would give other gaps.
    EXPECT_NEAR(columns[0]->friction, 2.0F, 0.01F);  // half the 4-unit gap between the halves
    // The export works on copies: the current result keeps its order.
    EXPECT_EQ(Diagnostics().diagCurves, before);
}

// The callback gets the full path and reports success. The text is built a second time for the
// comparison, so this also needs two exports of the same model to agree.
TEST_F(CurveExportTest, ExportWritesTheFileAndOpensIt) {
    OpenWithStep(3);
    const std::filesystem::path path = scratch.Folder() / "temp.csv";
    std::vector<std::string> opened;
    const auto outcome = ExportCurves(model, path, [&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_EQ(outcome, CurveExportOutcome::Opened);
    EXPECT_EQ(opened, std::vector<std::string>{path.string()});
    EXPECT_EQ(diag_test::DiagScratch::ReadFile(path), CurveExportText(model));
    EXPECT_TRUE(notifier.Boxes().empty());
}

TEST_F(CurveExportTest, FailuresAreToldOnce) {
    struct Case {
        const char* name;
        bool withCurves;
        bool folderExists;
        bool opens;
        CurveExportOutcome want;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"no curves", false, true, true, CurveExportOutcome::NoCurves, "No curves to export",
         "Orlent PALLAS"},
        {"no folder", true, false, true, CurveExportOutcome::FileFailed,
         "test: file failure 2: No such file or directory", "Orlent PALLAS"},
        {"no program", true, true, false, CurveExportOutcome::OpenFailed,
         "Excel not installed properly", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A notifier for each case, so the count of one box below covers this case alone and not
        // the earlier ones.
        kv::platform::ScriptedNotifier boxes;
        if (c.withCurves) {
            OpenWithStep(2);
        } else {
            ResetDiagnostics();
            // Set after the reset so that the reset cannot discard it; the box for this case is
            // expected to carry it as caption.
            Diagnostics().context.appTitle = "Orlent PALLAS";
        }
        // The "missing" folder is not created, so writing the file fails with the system's error
        // 2.
        const std::filesystem::path folder =
            c.folderExists ? scratch.Folder() : scratch.Folder() / "missing";
        int opens = 0;
        const auto outcome = ExportCurves(model, folder / "temp.csv", [&](const std::string&) {
            ++opens;
            return c.opens;
        });
        EXPECT_EQ(outcome, c.want);
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        // The opener is reached only once the file has been written, so the first two failures
        // must leave the count at 0.
        EXPECT_EQ(opens, c.want == CurveExportOutcome::OpenFailed ? 1 : 0);
    }
}

}  // namespace kv::appkit::curve_export_test
