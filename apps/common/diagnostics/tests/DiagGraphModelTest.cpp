/*
 * Drives DiagGraphModel with a fake device, a recording graph surface and scripted dialogs, and
 * checks what reaches the surface. Curves enter through the global diagnostics stores for slot 0
 * or through chosen records for the comparison slots; the model keeps the stored values, prepares
 * a separate plot copy by converting, cutting and smoothing, and draws that copy. Slot n uses
 * surface curves 2n and 2n + 1 for its two strokes. Most tests set up the device and stores first,
 * then call Initialise, then choose records, because Initialise reads the current result and
 * empties the comparison stores.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DiagGraphTestSupport.h"
#include "DiagTestSupport.h"
#include "diagnostics/CSignatureAnalysis.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"

namespace kv::appkit::diag_graph_model_test {

using diag_test::FakeDiagDevice;
using diag_test::FakeGraphDialogs;
using diag_test::Ramp;
using diag_test::RecordingSurface;

constexpr GraphColour kLightBlue{128, 128, 255};

// The device starts out showing psi, unit code 6, with a supply pressure of 35. Tests adjust the
// device, the stores or the slots before calling Initialise, which is when those values are picked
// up.
class DiagGraphModelTest : public ::testing::Test {
protected:
    DiagGraphModelTest() {
        device.bytes["Pressure Units"] = {6};
        device.numbers["Supply Pressure"] = 35.0;
        device.texts["Tag"] = "VALVE-7";
    }
    // The model is built at the first call and then kept, so repeated calls within one test
    // address the same slots. Tests that need fresh slots for each case build a local model
    // instead.
    DiagGraphModel& Model() {
        if (!m_model) {
            m_model = std::make_unique<DiagGraphModel>(device, surface, dialogs);
        }
        return *m_model;
    }
    // Leaves the firmware version, pressure unit and legend at their defaults; tests that depend
    // on them set them on the returned record.
    static ChosenCurves Record(const char* kind, DiagCurveSet curves) {
        ChosenCurves chosen;
        chosen.kind = kind;
        chosen.title = "file.dgn";
        chosen.caption = "TAG - 01/02/2026";
        chosen.tag = "TAG";
        chosen.date = "01/02/2026";
        chosen.curves = std::move(curves);
        return chosen;
    }
    // Both strokes share their x values but not their positions, so a mix-up of the two position
    // arrays would be noticed.
    static DiagCurveSet StepCurves(std::size_t n) {
        return {Ramp(n, 0.0F, 0.5F), Ramp(n, 40.0F, 1.0F), Ramp(n, 0.0F, 0.5F),
                Ramp(n, 40.0F, 0.5F)};
    }

    diag_test::DiagScratch scratch;
    kv::platform::ScriptedNotifier notifier;
    FakeDiagDevice device;
    RecordingSurface surface;
    FakeGraphDialogs dialogs;

private:
    // Declared last and therefore destroyed first, while the device, surface and dialogs it was
    // given still exist.
    std::unique_ptr<DiagGraphModel> m_model;
};

// Without any spread in x there is no axis range to draw over. The curves are still handed to the
// surface, but empty, so an earlier drawing cannot remain.
TEST_F(DiagGraphModelTest, CurrentResultWithoutXSpreadDrawsNothing) {
    struct Case {
        const char* name;
        DiagCurveSet curves;
    };
    const Case cases[] = {
        {"all x equal", {{5, 5, 5}, {1, 2, 3}, {5, 5}, {4, 5}}},
        {"empty store", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics().diagCurves = c.curves;
        // A model of its own for each case, so no slot state carries over.
        DiagGraphModel model(device, surface, dialogs);
        model.Slot(0).kind = 2;
        model.Initialise();
        EXPECT_TRUE(surface.curves[0].set);
        EXPECT_TRUE(surface.curves[0].x.empty());
        EXPECT_TRUE(surface.curves[1].x.empty());
    }
}

// A step is drawn exactly as stored, with the titles set beforehand. Its second stroke is light
// blue, whereas the second stroke of the still empty slot 1, curve 3, has the dark blue that
// signatures use.
TEST_F(DiagGraphModelTest, StepResultIsDrawnFromTheStoreWithItsTitlesAndColours) {
    Diagnostics().diagCurves = StepCurves(5);
    Model().Slot(0).kind = 2;
    Model().SetAxisTitles("time", "position");
    Model().Initialise();
    EXPECT_EQ(surface.curves[0].x, Diagnostics().diagCurves.A1);
    EXPECT_EQ(surface.curves[1].y, Diagnostics().diagCurves.A4);
    EXPECT_EQ(surface.xTitle, "time");
    EXPECT_EQ(surface.yTitle, "position");
    EXPECT_EQ(surface.curves[0].colour, (GraphColour{255, 0, 0}));
    EXPECT_EQ(surface.curves[1].colour, kLightBlue);
    EXPECT_EQ(surface.curves[3].colour, (GraphColour{0, 0, 160}));
    EXPECT_EQ(surface.curves[5].colour, (GraphColour{160, 160, 160}));
    EXPECT_EQ(Model().Slot(0).title, "Current");
    EXPECT_TRUE(Model().InfoShown());
    EXPECT_EQ(Model().DeviceTag(), "VALVE-7");
}

// Both comparison stores are filled beforehand to show that Initialise clears leftovers. With no
// kind set for slot 0 there is nothing to inform about either.
TEST_F(DiagGraphModelTest, InitialisationEmptiesTheComparisonStores) {
    Diagnostics().diagSaveCurves = StepCurves(3);
    Diagnostics().diagCompareCurves = StepCurves(3);
    Model().Initialise();
    EXPECT_EQ(Diagnostics().diagSaveCurves, DiagCurveSet{});
    EXPECT_EQ(Diagnostics().diagCompareCurves, DiagCurveSet{});
    EXPECT_FALSE(Model().InfoShown());
}

// The stored 10 bar are drawn as about 145.04 psi, and 40 bar as about 580. The store must keep
// the 10, since a conversion written back to it would be applied again the next time.
TEST_F(DiagGraphModelTest, CurrentSignatureIsConvertedToTheDevicesUnitForDisplayOnly) {
    Diagnostics().diagCurves = {{10, 20}, {10, 20}, {30, 40}, {10, 20}};
    Model().SetPressureUnitCode(7);  // measured in bar, the device now shows psi
    Model().Slot(0).kind = 1;
    Model().Initialise();
    ASSERT_EQ(surface.curves[0].x.size(), 2U);
    EXPECT_NEAR(surface.curves[0].x[0], 145.04F, 0.05F);
    EXPECT_NEAR(surface.curves[1].x[1], 580.15F, 0.2F);
    EXPECT_EQ(Diagnostics().diagCurves.A1[0], 10.0F);
    EXPECT_EQ(Model().Slot(0).supplyPressure, 35.0F);
    EXPECT_EQ(surface.xTitle, "test: pressure - psi");
    EXPECT_EQ(surface.yTitle, "test: position");
}

// The second byte of the option configuration is needed for an extended signature, so a single
// byte ends in an exception and not in a default.
TEST_F(DiagGraphModelTest, OnlineExtendedSignatureWithShortOptionConfigThrows) {
    Diagnostics().diagCurves = {{10, 20}, {10, 20}, {30, 40}, {10, 20}};
    device.bytes["OptionConfig"] = {3};
    Model().Slot(0).kind = 6;
    EXPECT_THROW(Model().Initialise(), CKvHartRspOvrException);
}

// The device reports start 70 and stop 20. The slot orders them into low 20 and high 70, so the
// range holds for either direction of travel.
TEST_F(DiagGraphModelTest, OnlineExtendedSignatureTakesActuatorAndRangeFromTheDevice) {
    Diagnostics().diagCurves = {{10, 20}, {10, 20}, {30, 40}, {10, 20}};
    Diagnostics().context.firmwareVersion = 30104;
    device.bytes["OptionConfig"] = {3, 0};
    device.numbers["EXT Start Position"] = 70.0;
    device.numbers["EXT Stop Position"] = 20.0;
    Model().Slot(0).kind = 6;
    Model().Initialise();
    EXPECT_TRUE(Model().Slot(0).doubleActing);
    EXPECT_EQ(Model().Slot(0).firmwareVersion, 30104);
    EXPECT_EQ(Model().Slot(0).rangeLow, 20.0F);
    EXPECT_EQ(Model().Slot(0).rangeHigh, 70.0F);
}

// The record's kind text decides the slot's kind number, the signature flag, the axis title and
// the colour of the second stroke. STEP becomes 2, SIG-POS 3 and SIG-S 1.
TEST_F(DiagGraphModelTest, ChosenRecordKindsDrawTitleAndColourTheSlot) {
    struct Case {
        const char* name;
        const char* kind;
        int slot;
        int wantKind;
        bool wantSignature;
        const char* wantX;
        GraphColour wantSecond;
    };
    const Case cases[] = {
        {"step in slot 1", "STEP", 1, 2, false, "test: time axis", kLightBlue},
        {"ramp in slot 2", "SIG-POS", 2, 3, false, "test: ramp signal", {160, 160, 160}},
        {"saved signature in slot 1", "SIG-S", 1, 1, true, "test: pressure - psi", {0, 0, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model, so each starts by emptying the comparison stores filled by
        // the case before.
        Model().Initialise();
        Model().ApplyChosen(c.slot, Record(c.kind, StepCurves(4)));
        // Index of the slot's first stroke on the surface: slot 2 uses curves 4 and 5.
        const auto first = static_cast<std::size_t>(2 * c.slot);
        EXPECT_EQ(Model().Slot(c.slot).kind, c.wantKind);
        EXPECT_EQ(Model().Slot(c.slot).isSignature, c.wantSignature);
        EXPECT_EQ(surface.curves[first].x, StepCurves(4).A1);
        EXPECT_EQ(surface.curves[first + 1].y, StepCurves(4).A4);
        EXPECT_EQ(surface.xTitle, c.wantX);
        EXPECT_EQ(surface.curves[first + 1].colour, c.wantSecond);
        EXPECT_EQ(Model().SlotLabel(c.slot), "TAG - 01/02/2026");
        EXPECT_EQ(SlotCurves(c.slot), StepCurves(4));
        EXPECT_TRUE(Model().InfoShown());
    }
}

// Choosing "none" has to undo the whole effect of a record: kind, flags, both drawn strokes, the
// stored curves and the info state. The slot is filled first, and the assertion makes sure there
// was something to undo.
TEST_F(DiagGraphModelTest, NoneClearsTheSlotAndItsFlags) {
    Model().Initialise();
    Model().ApplyChosen(1, Record("SIG-C", StepCurves(9)));
    ASSERT_TRUE(Model().Slot(1).isSignature);
    ChosenCurves none;
    none.none = true;
    Model().ApplyChosen(1, none);
    EXPECT_EQ(Model().Slot(1).kind, 0);
    EXPECT_FALSE(Model().Slot(1).isSignature);
    EXPECT_FALSE(Model().Slot(1).isExtended);
    EXPECT_TRUE(surface.curves[2].x.empty());
    EXPECT_TRUE(surface.curves[3].x.empty());
    EXPECT_EQ(SlotCurves(1), DiagCurveSet{});
    EXPECT_FALSE(Model().InfoShown());
}

// Nine pressures against ten positions give nine drawn points in the first stroke, and the plot
// copy's positions are cut to match. The second stroke is complete and keeps its ten. Both a step
// and a signature are tried, since the rule holds for either kind.
TEST_F(DiagGraphModelTest, ACurveGetsTheShorterOfItsTwoArrays) {
    DiagCurveSet curves = StepCurves(10);
    curves.A1.resize(9);
    for (const char* kind : {"STEP", "SIG-C"}) {
        SCOPED_TRACE(kind);
        Model().Initialise();
        Model().ApplyChosen(1, Record(kind, curves));
        EXPECT_EQ(surface.curves[2].x.size(), 9U);
        EXPECT_EQ(surface.curves[2].y.size(), 9U);
        EXPECT_EQ(surface.curves[3].x.size(), 10U);
        EXPECT_EQ(Diagnostics().plotCurves[1].A2.size(), 9U);
    }
}

// Two conditions must meet: the record is a signature, and it comes from a file of the newer kind.
// Then 100 kPa are drawn as about 14.504 psi; otherwise 100 is drawn as it stands. In all cases
// the slot's store keeps the recorded 100.
TEST_F(DiagGraphModelTest, RecordPressuresAreConvertedOnlyForSignaturesOfNewFiles) {
    struct Case {
        const char* name;
        DgnFileKind fileKind;
        const char* kind;
        bool converted;
    };
    const Case cases[] = {
        {"signature of a kind-4 file", DgnFileKind::Jvp21, "SIG-F", true},
        {"extended signature of a kind-4 file", DgnFileKind::Jvp21, "SIG-EXT", true},
        {"signature of an older file", DgnFileKind::Jvp2A0, "SIG-C", false},
        {"step of a kind-4 file", DgnFileKind::Jvp21, "STEP", false},
    };
    // Smoothing is off so that the two samples of the extended signature are changed by the
    // conversion alone.
    scratch.SetDiag("Smooth", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model().Initialise();
        // The file kind is global state that ApplyChosen consults, so it has to be set before the
        // record is applied.
        Diagnostics().dgnFileKind = c.fileKind;
        ChosenCurves chosen = Record(c.kind, {{100, 200}, {10, 20}, {300, 400}, {10, 20}});
        chosen.pressureUnit = 12;  // kPa, the device shows psi
        Model().ApplyChosen(2, chosen);
        ASSERT_EQ(surface.curves[4].x.size(), 2U);
        if (c.converted) {
            EXPECT_NEAR(surface.curves[4].x[0], 14.504F, 0.01F);
        } else {
            EXPECT_EQ(surface.curves[4].x[0], 100.0F);
        }
        EXPECT_EQ(SlotCurves(2).A1[0], 100.0F);
    }
}

// A cancelled dialog returns no record, SelectCurve reports false, and the slot stays empty. The
// dialog also receives the restriction to signatures as it was set on the model. The next,
// answered dialog shows that the cancellation left the model usable.
TEST_F(DiagGraphModelTest, CancelledChooserChangesNothing) {
    Model().SetOnlySignatures(true);
    Model().Initialise();
    dialogs.choices.push_back(std::nullopt);
    EXPECT_FALSE(Model().SelectCurve(1));
    EXPECT_EQ(dialogs.chooserOnlySignatures, std::vector<bool>{true});
    EXPECT_EQ(Model().Slot(1).kind, 0);
    dialogs.choices.push_back(Record("STEP", StepCurves(3)));
    EXPECT_TRUE(Model().SelectCurve(2));
    EXPECT_EQ(Model().Slot(2).kind, 2);
}

// Slots are considered in order, so a current step outranks a ramp record in slot 1, and the ramp
// counts only when slot 0 is empty. With no slot filled the kind is -1.
TEST_F(DiagGraphModelTest, AnalysisKindIsTheFirstFilledSlots) {
    struct Case {
        const char* name;
        int current;
        const char* slot1;  // nullptr: left empty
        int want;
    };
    const Case cases[] = {
        {"nothing", 0, nullptr, -1},
        {"current step", 2, "SIG-POS", 2},
        {"only a ramp record", 0, "SIG-POS", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics().diagCurves = c.current != 0 ? StepCurves(5) : DiagCurveSet{};
        DiagGraphModel model(device, surface, dialogs);
        model.Slot(0).kind = c.current;
        model.Initialise();
        if (c.slot1 != nullptr) {
            model.ApplyChosen(1, Record(c.slot1, StepCurves(5)));
        }
        const DiagAnalysis analysis = model.AnalyzeCurves();
        EXPECT_EQ(analysis.kind, c.want);
        EXPECT_EQ(model.UnitText(), "psi");
    }
}

// The info call has two outcomes. While no slot holds a signature, the analysis results are shown.
// As soon as one does, a table with one column per slot appears instead, and slots without a
// signature, such as the step in slot 0, have no column value.
TEST_F(DiagGraphModelTest, InfoShowsSignatureColumnsElseTheAnalysis) {
    Diagnostics().diagCurves = StepCurves(9);
    Model().Slot(0).kind = 2;
    Model().Initialise();
    Model().ShowDiagnosticInfo();
    ASSERT_EQ(dialogs.resultsShown.size(), 1U);
    EXPECT_EQ(dialogs.resultsShown[0].kind, 2);
    EXPECT_FALSE(dialogs.resultsShown[0].results[0].empty());

    // The second stroke's pressures start at 12 where the first starts at 10; this gap between the
    // strokes is what makes the friction larger than 0.
    ChosenCurves signature = Record("SIG-C", {Ramp(9, 10, 1), Ramp(9, 10, 10), Ramp(9, 12, 1),
                                              Ramp(9, 10, 10)});
    signature.speedValue = 2.5F;
    signature.pressureUnit = 6;
    Model().ApplyChosen(1, signature);
    Model().ShowDiagnosticInfo();
    ASSERT_EQ(dialogs.infoShown.size(), 1U);
    const DiagInfoColumns& columns = dialogs.infoShown[0];
    EXPECT_FALSE(columns[0].has_value());
    ASSERT_TRUE(columns[1].has_value());
    EXPECT_EQ(columns[1]->speed, 2.5F);
    EXPECT_GT(columns[1]->friction, 0.0F);
    EXPECT_FALSE(columns[2].has_value());
}

// The window travels both ways: SetWindow passes it on to the graph, and OnViewChanged takes over
// what the user did in the graph. The marker switch applies to all curves, including those of
// empty slots.
TEST_F(DiagGraphModelTest, ViewWindowAndPointMarkersReachTheGraph) {
    Model().Initialise();
    const GraphWindow window{10, 90, 5, 95};
    Model().SetWindow(window);
    EXPECT_EQ(surface.window, window);
    Model().OnViewChanged({1, 2, 3, 4});
    EXPECT_EQ(Model().Window(), (GraphWindow{1, 2, 3, 4}));
    Model().SetShowPoints(true);
    for (const auto& curve : surface.curves) {
        EXPECT_TRUE(curve.markers);
    }
}

// The later graphs' rules: the opener's options.
class LaterGraphModelTest : public DiagGraphModelTest {
protected:
    // Calling Model() here already builds the shared model, so the options apply to that one
    // alone. The option configuration may still follow, as it is read at Initialise; two bytes are
    // given because one would throw for an extended signature.
    LaterGraphModelTest() {
        DiagGraphModelOptions options;
        options.convertCurrentExtendedOnly = true;
        options.cutFilledStrokesOnly = true;
        options.chooserLegend = true;
        Model().SetOptions(options);
        device.bytes["OptionConfig"] = {0, 0};
    }
    // An extended signature whose first three pressures are flat: smoothing drops two samples.
    static DiagCurveSet ExtendedCurves() {
        // Of the three pressures of 10 the second and third are repeats, so ten samples shrink to
        // eight.
        return {{10, 10, 10, 12, 14, 16, 18, 20, 22, 24},
                Ramp(10, 0.0F, 10.0F),
                {24, 22, 20, 18, 16, 14, 12, 10},
                Ramp(8, 90.0F, -10.0F)};
    }
    static ChosenCurves ExtendedRecord() {
        ChosenCurves chosen = Record("SIG-EXT", ExtendedCurves());
        chosen.firmwareVersion = 30105;
        chosen.pressureUnit = 7;  // bar, the device shows psi
        chosen.legend = "TAG - 01/02/26 10:00";
        return chosen;
    }
};

// With convertCurrentExtendedOnly, a current standard signature is drawn in its recorded unit: 10
// stays 10. The extended one is still converted from bar to psi, 10 to about 145.04. The store is
// untouched in either case.
TEST_F(LaterGraphModelTest, CurrentPressuresAreConvertedForExtendedSignaturesOnly) {
    struct Case {
        const char* name;
        int kind;
        float wantFirstX;
    };
    const Case cases[] = {
        {"standard signature as recorded", 1, 10.0F},
        {"extended signature in the device's unit", 6, 145.04F},
    };
    // Smoothing would alter these short curves and blur the effect of the conversion.
    scratch.SetDiag("Smooth", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Diagnostics().diagCurves = {{10, 20}, {10, 20}, {30, 40}, {10, 20}};
        Model().SetPressureUnitCode(7);
        Model().Slot(0).kind = c.kind;
        Model().Initialise();
        ASSERT_EQ(surface.curves[0].x.size(), 2U);
        EXPECT_NEAR(surface.curves[0].x[0], c.wantFirstX, 0.05F);
        EXPECT_EQ(Diagnostics().diagCurves.A1[0], 10.0F);
    }
}

// PrepareCurrentCurves does the work of Initialise on the stores without touching the surface. The
// comparison stores are emptied even when the current curve is not asked for, in which case the
// plot copy stays empty.
TEST_F(LaterGraphModelTest, PrepareCurrentCurvesPreparesTheDisplayCopyWithoutDrawing) {
    struct Case {
        const char* name;
        bool showCurrent;
        std::size_t wantPlotted;  // samples of the display copy's first stroke
    };
    const Case cases[] = {
        {"prepared and smoothed", true, 8},
        {"not asked for", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the copy left by the previous case; otherwise its eight samples would still be
        // there when none are wanted.
        Diagnostics().plotCurves[0] = {};
        Diagnostics().diagCurves = ExtendedCurves();
        Diagnostics().diagSaveCurves = StepCurves(3);
        Diagnostics().diagCompareCurves = StepCurves(3);
        Diagnostics().context.firmwareVersion = 30105;
        // This local model runs with default options, since the fixture set the later ones on its
        // shared model.
        DiagGraphModel model(device, surface, dialogs);
        model.SetShowCurrent(c.showCurrent);
        model.Slot(0).kind = 6;
        model.PrepareCurrentCurves();
        EXPECT_EQ(Diagnostics().plotCurves[0].A1.size(), c.wantPlotted);
        EXPECT_EQ(Diagnostics().diagSaveCurves, DiagCurveSet{});
        EXPECT_EQ(Diagnostics().diagCompareCurves, DiagCurveSet{});
        for (const diag_test::RecordedCurve& curve : surface.curves) {
            EXPECT_FALSE(curve.set) << "nothing is drawn";
        }
    }
}

// A chosen extended signature of an older file keeps its pressures but is still smoothed.
TEST_F(LaterGraphModelTest, ExtendedCurveOfAnOlderFileIsSmoothedNotConverted) {
    // Conversion and smoothing are decided separately. The record says bar and the device shows
    // psi, but the older file kind prevents the conversion: converted, the largest pressure of 24
    // would become about 348. Averages of values between 10 and 24 cannot leave that range, which
    // is why the two limits suffice as a check.
    Model().Initialise();
    Diagnostics().dgnFileKind = DgnFileKind::Jvp2A0;
    Model().ApplyChosen(1, ExtendedRecord());
    const std::vector<float>& drawn = surface.curves[2].x;
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), ExtendedCurves().A1.size()) << "flat points removed";
    EXPECT_LE(*std::max_element(drawn.begin(), drawn.end()), 24.0F) << "no bar to psi factor";
    EXPECT_GE(*std::min_element(drawn.begin(), drawn.end()), 10.0F);
    EXPECT_EQ(SlotCurves(1), ExtendedCurves());
    EXPECT_EQ(Model().Slot(1).kind, 6);
}

// With chooserLegend the record's legend replaces the caption as the slot's label and caption. The
// original caption, with the four-digit year, remains available as the curve's own caption, and
// the title is still the file name.
TEST_F(LaterGraphModelTest, ChosenLegendLabelsTheSlotAndTheCaptionNamesItsCurve) {
    Model().Initialise();
    Model().ApplyChosen(2, ExtendedRecord());
    EXPECT_EQ(Model().SlotLabel(2), "TAG - 01/02/26 10:00");
    EXPECT_EQ(Model().Slot(2).caption, "TAG - 01/02/26 10:00");
    EXPECT_EQ(Model().Slot(2).curveCaption, "TAG - 01/02/2026");
    EXPECT_EQ(Model().Slot(2).title, "file.dgn");
}

TEST_F(LaterGraphModelTest, AStrokeWithoutPositionsKeepsItsPressures) {
    DiagCurveSet curves = StepCurves(6);
    // Cutting to the shorter array would reduce this stroke to nothing, as its position array is
    // empty. With cutFilledStrokesOnly a stroke is cut only if both arrays hold values, so the six
    // pressures survive.
    curves.A4.clear();
    Model().Initialise();
    Model().ApplyChosen(1, Record("STEP", curves));
    EXPECT_EQ(Diagnostics().plotCurves[1].A3.size(), 6U) << "only one array filled: not cut";
    EXPECT_EQ(Diagnostics().plotCurves[1].A4.size(), 0U);
    EXPECT_EQ(Diagnostics().plotCurves[1].A1.size(), 6U);
}

// Kind 0 means an empty slot and is ignored, so 6, 0, 6 is compatible while 0, 3, 2 is not. The
// kinds are written straight into the slots, without curves, because the comparison looks at the
// kinds alone.
TEST_F(DiagGraphModelTest, CurvesAreCompatibleWhenTheFilledSlotsShareTheirKind) {
    struct Case {
        const char* name;
        std::array<int, 3> kinds;
        bool want;
    };
    const Case cases[] = {
        {"all empty", {0, 0, 0}, true},
        {"two signatures", {1, 1, 0}, true},
        {"a step beside a signature", {1, 2, 0}, false},
        {"empty slot between", {6, 0, 6}, true},
        {"comparison slots differ", {0, 3, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < DiagGraphModel::kSlots; ++k) {
            Model().Slot(k).kind = c.kinds[static_cast<std::size_t>(k)];
        }
        EXPECT_EQ(Model().CurvesAreCompatible(), c.want);
    }
}

// A step chosen beside the current signature breaks the compatibility; a signature mends it;
// "none" empties the slot.
TEST_F(DiagGraphModelTest, ChoosingASlotDecidesTheCompatibility) {
    Diagnostics().diagCurves = {{10, 20}, {10, 20}, {30, 40}, {10, 20}};
    Model().Slot(0).kind = 1;
    Model().Initialise();
    Model().ApplyChosen(1, Record("STEP", StepCurves(4)));
    EXPECT_FALSE(Model().CurvesAreCompatible());
    // Replaces the step in slot 1, so slots 0 and 1 are both of kind 1 again.
    Model().ApplyChosen(1, Record("SIG-S", StepCurves(9)));
    EXPECT_TRUE(Model().CurvesAreCompatible());
    Model().ApplyChosen(2, Record("SIG-POS", StepCurves(4)));
    EXPECT_FALSE(Model().CurvesAreCompatible());
    ChosenCurves none;
    none.none = true;
    Model().ApplyChosen(2, none);
    EXPECT_TRUE(Model().CurvesAreCompatible());
    EXPECT_TRUE(surface.curves[4].x.empty());
}

// Three of the values are plain floats of similar size, so each is given a distinct number to
// expose swapped arguments. Slot 1 must stay at 0.
TEST_F(DiagGraphModelTest, SignatureParametersGoToTheCurrentSlot) {
    Model().SetSignatureParameters(3, 1.2F, 1.4F, 2.5F, 6.0F, 18.0F);
    const DiagGraphSlot& current = Model().Slot(0);
    EXPECT_EQ(current.speedLevel, 3);
    EXPECT_EQ(current.responseOpen, 1.2F);
    EXPECT_EQ(current.responseClosed, 1.4F);
    EXPECT_EQ(current.friction, 2.5F);
    EXPECT_EQ(current.lowerSpring, 6.0F);
    EXPECT_EQ(current.upperSpring, 18.0F);
    EXPECT_EQ(Model().Slot(1).friction, 0.0F);
}

// Run Report: two step records fill slots 0 and 1 (slot 2 stays empty), each named by its
// caption, and slot 1's analysis is its own record's.
TEST_F(DiagGraphModelTest, ReportRecordsFillTheSlotsInPickOrder) {
    // Slot 0 begins with a signature, so the test also shows that picking report records replaces
    // the current result and its kind.
    Diagnostics().diagCurves = {{10, 20}, {10, 20}, {30, 40}, {10, 20}};
    Model().Slot(0).kind = 1;
    Model().Initialise();
    // The two steps run in opposite directions, 20 to 80 and 80 to 20, so their analyses cannot be
    // confused.
    const DiagCurveSet rising = diag_test::OneStep(20, 80, {20, 50, 75, 82, 80});
    const DiagCurveSet second = diag_test::OneStep(80, 20, {80, 60, 40, 17, 20});
    ChosenCurves first = Record("STEP", rising);
    first.caption = "FV-101 - 12/13/2026 10:20";
    ChosenCurves later = Record("STEP", second);
    later.caption = "FV-101 - 12/13/2026 10:40";
    dialogs.reportPicks.push_back({first, later});
    Model().SetOnlySignatures(true);
    ASSERT_TRUE(Model().PickReportRecords());
    EXPECT_EQ(dialogs.reportOnlySignatures, std::vector<bool>{true});
    EXPECT_EQ(Model().Slot(0).kind, 2);
    EXPECT_EQ(Model().Slot(1).kind, 2);
    EXPECT_EQ(Model().Slot(2).kind, 0);
    EXPECT_EQ(Model().Slot(0).curveCaption, "FV-101 - 12/13/2026 10:20");
    EXPECT_EQ(Model().Slot(1).curveCaption, "FV-101 - 12/13/2026 10:40");
    // The first record lands in the store of the current result, not only in the plot copy; the
    // second goes to slot 1's store.
    EXPECT_EQ(Diagnostics().diagCurves, rising);
    EXPECT_EQ(SlotCurves(1), second);
    EXPECT_TRUE(SlotCurves(2).A1.empty());
    EXPECT_EQ(surface.curves[0].x, rising.A1);
    EXPECT_EQ(surface.curves[3].colour, kLightBlue);
    EXPECT_EQ(Model().SlotLabel(1), "") << "the labels stay";
    EXPECT_TRUE(Model().CurvesAreCompatible());

    const DiagAnalysis analysis = Model().AnalyzeCurves();
    // The expected result is computed separately from the second record, with the analysis kind 2
    // for steps. Its first value is 80, the start of that step, while slot 0 must report 20; using
    // one slot's curves for both would fail one of the two checks.
    CSignatureAnalysis own(2);
    own.SetCurves(second);
    std::vector<float> ownResult;
    (void)own.Analyze(ownResult, 0.0F, 0.0F);
    ASSERT_EQ(ownResult.size(), 4U);
    EXPECT_EQ(ownResult[0], 80.0F) << "slot 1's own step";
    EXPECT_EQ(analysis.results[1], ownResult);
    ASSERT_EQ(analysis.results[0].size(), 4U);
    EXPECT_EQ(analysis.results[0][0], 20.0F);
}

// No pick is scripted, which the dialog fake treats as a cancellation. The call returns false, and
// both the stored curves and the kind of slot 0 remain, in contrast to a successful pick, which
// overwrites them.
TEST_F(DiagGraphModelTest, CancelledReportPickChangesNothing) {
    Diagnostics().diagCurves = StepCurves(5);
    Model().Slot(0).kind = 2;
    Model().Initialise();
    EXPECT_FALSE(Model().PickReportRecords());
    EXPECT_EQ(dialogs.reportOnlySignatures, std::vector<bool>{false});
    EXPECT_EQ(Diagnostics().diagCurves, StepCurves(5));
    EXPECT_EQ(Model().Slot(0).kind, 2);
}

}  // namespace kv::appkit::diag_graph_model_test
