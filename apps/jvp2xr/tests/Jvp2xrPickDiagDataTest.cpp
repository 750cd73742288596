// The program's record picking on fixed diagnostic data files of both layouts: which choices are
// refused and with what message, the records' header fields and series in reading order, an
// older file's whole lines, a STEP row's pop-up text, and the limits of a line and a token.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DgnTestFiles.h"
#include "Jvp2xrDiagFixture.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/PickDiagDataModel.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::jvp2xr::pick_diag_data_test {

namespace ak = kv::appkit;
namespace files = kv::appkit::dgn_test_files;

// Kinds are separated by a bar. A record whose kind is not in the list passed to the model gets no
// row.
constexpr const char* kAllKinds = "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP";

std::string SignatureLine(const std::string& kind, const std::string& date) {
    return test::SignatureRecordLine(kind, date, "7");
}

// A kind 4 file: rows 0 SIG-C, 1 SIG-C, 2 SIG-S, 3 SIG-EXT, 4 STEP, 5 SIG-C, 6 SIG-POS.
std::string NewerRecords() {
    // The SIG-C records carry different series (1 2, then 3, then 5), so a test can tell from the
    // values which record was taken. Tests choose by row number, so a record inserted here shifts
    // the ones after it.
    return SignatureLine("SIG-C", "12/13/2026 10:20") + files::DgnValues("1 2\t", "10 20\t") +
           SignatureLine("SIG-C", "12/13/2026 10:25") + files::DgnValues("3\t", "30\t") +
           SignatureLine("SIG-S", "12/13/2026 10:30") + files::DgnValues() +
           files::DgnRecordLine("SIG-EXT", "12/13/2026 10:35",
                                {{26, "30106"}, {35, "4"}, {75, "20.00"}, {85, "80.00"}}) +
           files::DgnValues() + files::kStepRecordLine + files::DgnValues() +
           SignatureLine("SIG-C", "12/13/2026 10:40") + files::DgnValues("5\t", "50\t") +
           files::DgnRecordLine("SIG-POS", "12/13/2026 10:45", {{75, "4.00"}}) + files::DgnValues();
}

class Jvp2xrPickDiagDataTest : public test::Jvp2xrDiagScratch {
protected:
    // The file kind goes into the shared diagnostics state as well as the constructor, so both
    // agree for the model under test. Passing a shorter kinds list narrows the rows and so changes
    // their numbers.
    ak::PickDiagDataModel Model(ak::DgnFileKind kind, bool multiple,
                                const std::string& kinds = kAllKinds) {
        ak::Diagnostics().dgnFileKind = kind;
        return ak::PickDiagDataModel(kinds, "FV-101", kind, PickOptions(multiple));
    }
};

TEST_F(Jvp2xrPickDiagDataTest, SelectionsAndTheirMessages) {
    const std::string none(kv::rc::ProgramText("sDG21"));
    // Pins the program's text to its literal wording, so the cases below cannot pass by comparing
    // two empty strings.
    ASSERT_EQ(none, "Please select a record first.");
    // One choice on a fresh model: the rows picked, the message expected and the number of records
    // held afterwards.
    struct Case {
        const char* name;
        bool multiple;
        std::vector<int> rows;
        std::string told;  // empty: taken
        std::size_t records;
    };
    // The four-row case also mixes SIG-C with SIG-S yet expects the message about three, so the
    // number of rows is checked before their kinds. In single mode two rows are refused even
    // though both are SIG-C.
    const std::vector<Case> cases{
        {"single, one row", false, {1}, "", 1},
        {"single, two rows", false, {0, 1}, ak::PickDiagDataModel::kOneGroupOnly, 0},
        {"single, none", false, {}, none, 0},
        {"multiple, none", true, {}, none, 0},
        {"multiple, three of one kind", true, {5, 0, 1}, "", 3},
        {"multiple, four rows", true, {0, 1, 5, 2}, ak::PickDiagDataModel::kAtMostThree, 0},
        {"multiple, SIG-C with SIG-S", true, {0, 2}, ak::PickDiagDataModel::kSameType, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp21, c.multiple);
        model.Build(NewerRecords());
        ASSERT_EQ(model.Rows().size(), 7U);
        // The notifier keeps the boxes of earlier cases, so the test compares against the count
        // from before this choice.
        const std::size_t boxes = m_notifier.Boxes().size();
        EXPECT_EQ(model.Choose(c.rows), c.told.empty());
        if (c.told.empty()) {
            EXPECT_EQ(m_notifier.Boxes().size(), boxes);
        } else {
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(Told().back(), c.told);
        }
        // A refused choice leaves no records behind, not even part of the selection.
        EXPECT_EQ(model.Chosen().size(), c.records);
    }
}

// Three records of one kind in reading order: their header values, series and labels.
TEST_F(Jvp2xrPickDiagDataTest, MultipleModeKeepsReadingOrder) {
    ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp21, true);
    model.Build(NewerRecords());
    // Rows are passed as 5, 0, 1 but come back as 0, 1, 5, which the times 10:20, 10:25 and 10:40
    // below show.
    ASSERT_TRUE(model.Choose({5, 0, 1}));
    const auto& chosen = model.Chosen();
    ASSERT_EQ(chosen.size(), 3U);
    EXPECT_EQ(model.RecordLabel(chosen[0]), "FV-101 - 12/13/2026 10:20");
    EXPECT_EQ(model.RecordLabel(chosen[1]), "FV-101 - 12/13/2026 10:25");
    EXPECT_EQ(model.RecordLabel(chosen[2]), "FV-101 - 12/13/2026 10:40");
    // The first argument of DgnValues ends up in A1 and the second in A2, so row 1 gives 3 and 30.
    EXPECT_EQ(chosen[0].curves.A1, (std::vector<float>{1, 2}));
    EXPECT_EQ(chosen[1].curves.A2, std::vector<float>{30});
    EXPECT_EQ(chosen[2].curves.A1, std::vector<float>{5});
    const ak::DgnRecord& first = chosen[0];
    EXPECT_EQ(first.recordKind, "SIG-C");
    EXPECT_EQ(first.firmwareVersion, 30105);
    EXPECT_EQ(first.speed, 8);
    EXPECT_FLOAT_EQ(first.speedValue, 8.0F);
    EXPECT_FLOAT_EQ(first.supplyPressure, 45.0F);
    EXPECT_EQ(first.pressureUnits, 7);
    EXPECT_EQ(first.doubleActing, 1);
    // Response times open and closed, friction, lower and upper spring range.
    EXPECT_EQ(first.signatureValues, (std::array<float, 5>{1.2F, 1.4F, 2.5F, 6.0F, 18.0F}));
}

TEST_F(Jvp2xrPickDiagDataTest, ExtendedSignatureFillsStartAndEnd) {
    ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp21, false, "SIG-EXT");
    // SIG-EXT is the fourth record in the file but row 0 here, because row numbers count the rows
    // that passed the kinds filter.
    model.Build(NewerRecords());
    ASSERT_EQ(model.Rows().size(), 1U);
    ASSERT_TRUE(model.Choose({0}));
    const ak::DgnRecord& record = model.Chosen().front();
    // Start and end come from fields 75 and 85 of the record line, written there as "20.00" and
    // "80.00".
    EXPECT_FLOAT_EQ(record.start, 20.0F);
    EXPECT_FLOAT_EQ(record.end, 80.0F);
    EXPECT_EQ(record.firmwareVersion, 30106);
    // The empty initializer stands for five zeros: this record brings no response times, friction
    // or spring range.
    EXPECT_EQ(record.signatureValues, (std::array<float, 5>{}));
}

TEST_F(Jvp2xrPickDiagDataTest, RowsAndPopUpTexts) {
    // The order of the kinds does not reorder the rows. They stay in file order as SIG-C, SIG-C,
    // STEP, SIG-C, which puts the STEP record at row 2.
    ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp21, false, "STEP|SIG-C");
    model.Build(NewerRecords());
    ASSERT_EQ(model.Rows().size(), 4U);
    EXPECT_TRUE(model.UsesListView());
    EXPECT_EQ(model.WindowTitle(), "FV-101 -- Pick Signature Data");
    const ak::PickDiagRow& step = model.Rows()[2];
    // The padding is part of the expected text: the kind is filled to eight characters and the
    // date keeps one trailing space.
    EXPECT_EQ(step.signType, "STEP    ");
    EXPECT_EQ(step.dateTime, "12/13/2026 10:20 ");
    EXPECT_EQ(step.detail,
              "Tag:FV-101\nFirmware Version: 30105\nSupply Pressure: 45.00     psi\n"
              "Double Acting: Single\nStart Position: 40.00     %\nEnd Position: 60.00     %\n"
              "Time: 20.00      s\nSample Rate: 20         samples/s\nStep Size: 5.00 %");
    EXPECT_EQ(model.TipFor({2}), step.detail);
    // A pop-up text belongs to a single row, so a selection of two gives none.
    EXPECT_EQ(model.TipFor({0, 2}), std::nullopt);
    const ak::PickDiagRow& signature = model.Rows()[0];
    EXPECT_EQ(signature.detail,
              "Tag:FV-101\nFirmware Version: 30105\nSpeed Level: 8         \n"
              "Supply Pressure: 45.00     bar\nDouble Acting: Double");
}

// An older file: whole header lines, speed from characters 8-9 and the date from 11-26; the
// unit comes from the settings.
TEST_F(Jvp2xrPickDiagDataTest, OlderFileShowsWholeLines) {
    SetXr("DefaultDGNFilePressUnit", "12");
    // Counted from zero, "12" stands at 8-9 and the date's 16 characters at 11-26. The three
    // spaces after SIG-S hold those positions, so they must not be trimmed.
    const std::string line = "SIG-S   12 12/13/2026 10:20";
    ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp20, false);
    model.Build(line + "\r\n" + files::DgnValues("1 2\t", "3 4\t", "5\t", "6\t"));
    EXPECT_FALSE(model.UsesListView());
    ASSERT_EQ(model.Rows().size(), 1U);
    EXPECT_EQ(model.Rows()[0].line, line);
    ASSERT_TRUE(model.Choose({0}));
    const ak::DgnRecord& record = model.Chosen().front();
    EXPECT_EQ(record.speed, 12);
    EXPECT_EQ(ak::DgnRecordDate(record), "12/13/2026 10:20");
    // The line holds no firmware version, so 30101 is supplied by the model for this layout. The
    // supply pressure is missing too and stays 0.
    EXPECT_EQ(record.firmwareVersion, 30101);
    // This 12 is the setting made above, not the speed of the same value in the line.
    EXPECT_EQ(record.pressureUnits, 12);
    EXPECT_EQ(record.supplyPressure, 0.0F);
    EXPECT_EQ(record.curves.A3, std::vector<float>{5});
}

// A header line keeps at most 1023 characters and its series still start on the next line; a
// token that is no number is left out instead of repeating the one before it.
TEST_F(Jvp2xrPickDiagDataTest, LongLinesAndTokensThatAreNoNumbers) {
    ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp21, false);
    const std::string longLine = SignatureLine("SIG-C", "12/13/2026 10:20");
    // The last two characters, the line's end, come off so that the 1500 added ones lengthen the
    // same line. They alone exceed the limit, whatever the record line's own length.
    const std::string header = longLine.substr(0, longLine.size() - 2) + std::string(1500, 'x');
    model.Build(
        header + "\r\n" +
        files::DgnValues("1.00\tabc\t2.00\t", "10 " + std::string(200, '7') + " 20", "3\t", "4\t"));
    ASSERT_EQ(model.Rows().size(), 1U);
    EXPECT_EQ(model.Rows()[0].line.size(), kPickLineLimit);
    ASSERT_TRUE(model.Choose({0}));
    const ak::DgnRecord& record = model.Chosen().front();
    EXPECT_EQ(record.curves.A1, (std::vector<float>{1, 2}));
    // The token of 200 sevens, far beyond the range of a float, is dropped like "abc" above, and
    // reading goes on with the 20 after it.
    EXPECT_EQ(record.curves.A2, (std::vector<float>{10, 20}));
    EXPECT_EQ(record.curves.A3, std::vector<float>{3});
    EXPECT_EQ(record.curves.A4, std::vector<float>{4});
}

TEST_F(Jvp2xrPickDiagDataTest, AFileWithoutRecordsOfTheKinds) {
    // None of the sample records is a SIG-F, so the list stays empty.
    ak::PickDiagDataModel model = Model(ak::DgnFileKind::Jvp21, false, "SIG-F");
    model.Build(NewerRecords());
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_FALSE(model.Choose({}));
    // The exact match also shows that building an empty list opens no box of its own; the one
    // message comes from Choose.
    EXPECT_EQ(Told(), std::vector<std::string>{"Please select a record first."});
}

}  // namespace kv::jvp2xr::pick_diag_data_test
