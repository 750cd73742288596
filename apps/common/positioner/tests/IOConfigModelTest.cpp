// The I/O Configure rules without a display: the seven checks of OK in their order with their
// inclusive bounds (for the adapter's switch range and the narrower one a program can choose),
// which controls the option bits let the user change, and the signal labels by air action.

#include "positioner/IOConfigModel.h"

#include <gtest/gtest.h>

#include <string>

#include "positioner/tests/IOConfigTestValues.h"

namespace kv::appkit {
namespace io_config_model_test {

using test::GoodIOConfigValues;

// One row of a check table: a single edit to values that otherwise pass, and the outcome expected
// of it. A row that stops after `symbol` expects number 0 and an empty text, so a refusal by
// symbol must carry no text of its own.
struct IOCheckCase {
    const char* name;
    void (*edit)(IOConfigValues&);
    const char* symbol;  // nullptr: accepted; "": the fixed text `text`
    // For sCF3_15 this is the switch counted from 1, so a fault in `switches[1]` is reported as 2;
    // the other refusals report 0.
    int number = 0;
    const char* text = "";
};

// Runs a table against one model. Each row starts from a fresh set of good values, so an edit
// can't leak into the next row and the refusal must come from that edit alone.
void ExpectIOChecks(const IOConfigModel& model, const IOCheckCase* begin, const IOCheckCase* end) {
    for (const IOCheckCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        IOConfigValues v = GoodIOConfigValues();
        c->edit(v);
        const std::optional<IOCheckFailure> failure = model.Validate(v);
        if (c->symbol == nullptr) {
            // The refusal is printed only if there is one, because reading through an empty
            // optional is undefined.
            EXPECT_FALSE(failure.has_value()) << (failure ? failure->symbol + failure->text : "");
            continue;
        }
        // ASSERT leaves this helper at once, which protects the reads below from an empty
        // optional; the remaining rows of the table are then not run.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->symbol, c->symbol);
        EXPECT_EQ(failure->number, c->number);
        EXPECT_EQ(failure->text, c->text);
    }
}

// Probes each bound from both sides, then the order of the checks. The signal span, for example,
// passes at 9.0 - 4.0 = 5 and is refused at 8.9 - 4.0 = 4.9 with sCL1_5.
TEST(IOConfigModelTest, OkChecksTheEntriesInOrderWithInclusiveBounds) {
    using V = IOConfigValues&;
    // The rows for a low signal of 14 and 14.01 also set the high signal, keeping the span above 5
    // so that the span check doesn't answer first. Switch values count only for functions 5 and 6:
    // 200 is refused there, but 5000 passes on function 0 and 1e6 on 7 or none. The last six rows
    // break two entries each and expect only the earlier refusal, which fixes the order as switch
    // 1, switch 2, span, low, high, LRV, URV.
    const IOCheckCase cases[] = {
        {"all good", [](V) {}, nullptr},
        {"span exactly 5: low 4.0, high 9.0", [](V v) { v.lowSignal = 4.0F; v.highSignal = 9.0F; },
         nullptr},
        {"low 4.0, high 8.9", [](V v) { v.lowSignal = 4.0F; v.highSignal = 8.9F; }, "sCL1_5"},
        {"low 3.8", [](V v) { v.lowSignal = 3.8F; }, nullptr},
        {"low 3.79", [](V v) { v.lowSignal = 3.79F; }, "sCL1_6"},
        {"low 14", [](V v) { v.lowSignal = 14.0F; v.highSignal = 20.0F; }, nullptr},
        {"low 14.01", [](V v) { v.lowSignal = 14.01F; v.highSignal = 20.2F; }, "sCL1_6"},
        {"high 20.2", [](V v) { v.highSignal = 20.2F; }, nullptr},
        {"high 20.21", [](V v) { v.highSignal = 20.21F; }, "sCL1_7"},
        {"switch 1 on 5 at 199.999", [](V v) { v.switches[0].value = 199.999F; }, nullptr},
        {"switch 1 on 5 at 200", [](V v) { v.switches[0].value = 200.0F; }, "sCF3_15", 1},
        {"switch 1 on 6 at -100", [](V v) { v.switches[0] = {6, -100.0F, 0}; }, nullptr},
        {"switch 1 on 6 at -100.01", [](V v) { v.switches[0] = {6, -100.01F, 0}; }, "sCF3_15", 1},
        {"switch 2 on 6 at 250", [](V v) { v.switches[1] = {6, 250.0F, 1}; }, "sCF3_15", 2},
        {"switch 1 on 0 at 5000", [](V v) { v.switches[0] = {0, 5000.0F, 0}; }, nullptr},
        {"switch 1 on 1 at 5000", [](V v) { v.switches[0] = {1, 5000.0F, 0}; }, nullptr},
        {"switch 1 on 2 at -5000", [](V v) { v.switches[0] = {2, -5000.0F, 0}; }, nullptr},
        {"switch 1 on 3 at 200", [](V v) { v.switches[0] = {3, 200.0F, 0}; }, nullptr},
        {"switch 2 on 4 at 200", [](V v) { v.switches[1] = {4, 200.0F, 0}; }, nullptr},
        {"switch 2 on 7 at 1e6", [](V v) { v.switches[1] = {7, 1e6F, 0}; }, nullptr},
        {"switch 2 on none at 1e6", [](V v) { v.switches[1] = {-1, 1e6F, -1}; }, nullptr},
        {"LRV -198.99", [](V v) { v.lrv = -198.99F; }, nullptr},
        {"LRV -199", [](V v) { v.lrv = -199.0F; }, "", 0, kLrvRangeText},
        {"LRV 199.01", [](V v) { v.lrv = 199.01F; }, "", 0, kLrvRangeText},
        {"URV 199", [](V v) { v.urv = 199.0F; }, nullptr},
        {"URV 199.5", [](V v) { v.urv = 199.5F; }, "", 0, kUrvRangeText},
        {"switch 1 before switch 2",
         [](V v) { v.switches[0].value = 300.0F; v.switches[1] = {5, 300.0F, 0}; }, "sCF3_15", 1},
        {"switch before the span", [](V v) { v.switches[1] = {5, 300.0F, 0}; v.highSignal = 4.0F; },
         "sCF3_15", 2},
        {"span before the low signal", [](V v) { v.lowSignal = 2.0F; v.highSignal = 6.0F; },
         "sCL1_5"},
        {"low before high", [](V v) { v.lowSignal = 3.0F; v.highSignal = 21.0F; }, "sCL1_6"},
        {"high before LRV", [](V v) { v.highSignal = 21.0F; v.lrv = 500.0F; }, "sCL1_7"},
        {"LRV before URV", [](V v) { v.lrv = 500.0F; v.urv = 500.0F; }, "", 0, kLrvRangeText},
    };
    // Default options leave the adapter's switch range in force: in the rows above -100 and
    // 199.999 pass, -100.01 and 200 don't.
    const IOConfigModel model({}, {});
    ExpectIOChecks(model, std::begin(cases), std::end(cases));
}

// Both ends must come from the options: -0.01 and 199.999 lie inside the adapter's range and are
// refused here, with the same symbol and switch number as before.
TEST(IOConfigModelTest, AProgramsOwnSwitchRangeReplacesTheAdaptersOne) {
    using V = IOConfigValues&;
    const IOCheckCase cases[] = {
        {"0 accepted", [](V v) { v.switches[0].value = 0.0F; }, nullptr},
        {"-0.01 refused", [](V v) { v.switches[0].value = -0.01F; }, "sCF3_15", 1},
        {"199.99 accepted", [](V v) { v.switches[1] = {6, 199.99F, 0}; }, nullptr},
        {"199.999 refused", [](V v) { v.switches[1] = {6, 199.999F, 0}; }, "sCF3_15", 2},
    };
    IOConfigOptions narrower;
    // Both ends belong to the range, as the rows for exactly 0 and 199.99 show.
    narrower.switchValueLowest = 0.0F;
    narrower.switchValueHighest = 199.99F;
    const IOConfigModel model({}, narrower);
    ExpectIOChecks(model, std::begin(cases), std::end(cases));
}

// Opens the page with different option bytes and switch functions and compares everything that
// becomes changeable. Each option has its own byte and bit: 0x08 in the first byte for the
// switches, 0x20 in the second for the digital input, 0x10 in the third for the retransmit.
TEST(IOConfigModelTest, TheOptionBitsDecideWhatMayBeChanged) {
    struct Case {
        const char* name;
        bool editing;
        // Three option bytes, then the configuration flags, which stay 0 here because only the
        // signal labels are tested with them.
        IOOptionBits bits;
        int function1, function2;
        // In order: editing, the switches, the value of each switch, the digital input, the
        // retransmit. An empty `{}` expects nothing to be changeable.
        IOEnabling want;
    };
    // The masks 0xF7, 0xDF and 0xEF set every bit but the one that counts, so a test of the wrong
    // bit would show. Where the switch bit is lacking, the limit functions 5 and 6 don't enable
    // their values either.
    const Case cases[] = {
        {"not editing, every option", false, {0xFF, 0xFF, 0xFF, 0}, 5, 6, {}},
        {"editing, no options", true, {0, 0, 0, 0}, 5, 6, {true, false, {false, false}, false, false}},
        {"switches fitted, 5 and 2", true, {0x08, 0, 0, 0}, 5, 2,
         {true, true, {true, false}, false, false}},
        {"switches fitted, 3 and 6", true, {0x08, 0, 0, 0}, 3, 6,
         {true, true, {false, true}, false, false}},
        {"switches fitted, none chosen", true, {0x08, 0, 0, 0}, -1, 7,
         {true, true, {false, false}, false, false}},
        {"switch bit lacking, limit functions", true, {0xF7, 0xFF, 0xFF, 0}, 5, 6,
         {true, false, {false, false}, true, true}},
        {"digital input bit of byte 1", true, {0, 0x20, 0, 0}, 0, 0,
         {true, false, {false, false}, true, false}},
        {"0x20 in byte 0 is not the input", true, {0x20, 0xDF, 0, 0}, 0, 0,
         {true, false, {false, false}, false, false}},
        {"retransmit bit", true, {0, 0, 0x10, 0}, 0, 0, {true, false, {false, false}, false, true}},
        {"0x10 in byte 0 is not the retransmit", true, {0x10, 0, 0xEF, 0}, 0, 0,
         {true, false, {false, false}, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IOConfigValues v = GoodIOConfigValues();
        v.editing = c.editing;
        v.switches[0].function = c.function1;
        v.switches[1].function = c.function2;
        // Set in every row, so that a cleared entry can be told from one that was never set.
        v.digitalInput = true;
        const IOConfigModel model(c.bits, {});
        // Open may change the values it is given, so it has to run before the digital input is
        // looked at below. In the row without editing the entry stays true although nothing is
        // enabled.
        EXPECT_EQ(model.Open(v), c.want);
        // A digital input the device lacks is cleared once the page may edit.
        EXPECT_EQ(v.digitalInput, !c.editing || c.want.digitalInput);
    }
}

// Goes through every function from -1, none chosen, to the last one.
TEST(IOConfigModelTest, OnlyTheLimitFunctionsEnableTheValue) {
    // The switch bit is set, so the function alone decides the result.
    const IOConfigModel model({0x08, 0, 0, 0}, {});
    for (int function = -1; function < kSwitchFunctionCount; ++function) {
        SCOPED_TRACE(function);
        EXPECT_EQ(model.SwitchValueEnabled(function), function == 5 || function == 6);
    }
    // The names carry their own numbers, and a function's number is its place in the list;
    // inserting or reordering a name would shift the labels of the others.
    EXPECT_STREQ(SwitchFunctionNames()[0], "0. Always Normal Position");
    EXPECT_STREQ(SwitchFunctionNames()[5], "5. Position Low Limit");
    EXPECT_STREQ(SwitchFunctionNames()[7], "7. Manual Mode");
}

// Only bit 0x02 of the flags swaps the two labels. 0xFD has every other bit set and still gives
// the same labels as 0x00.
TEST(IOConfigModelTest, TheSignalLabelsFollowTheAirAction) {
    struct Case {
        const char* name;
        std::uint8_t configFlags1;
        const char* low;
        const char* high;
    };
    const Case cases[] = {
        {"air to close", 0x00, "sCL1_2", "sCL1_1"},
        {"air to open", 0x02, "sCL1_1", "sCL1_2"},
        {"other bits only", 0xFD, "sCL1_2", "sCL1_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IOConfigModel model({0, 0, 0, c.configFlags1}, {});
        EXPECT_STREQ(model.LowSignalLabel(), c.low);
        EXPECT_STREQ(model.HighSignalLabel(), c.high);
    }
}

// With an empty symbol there is nothing to look up, and the message is the fixed text unchanged.
TEST(IOConfigModelTest, AFixedTextIsShownAsIs) {
    EXPECT_EQ(IOCheckMessage({{}, 0, kUrvRangeText}), kUrvRangeText);
}

}  // namespace io_config_model_test
}  // namespace kv::appkit
