/*
 * Checks how description text becomes a DeviceDescription, and which texts are refused. One full
 * text is parsed and compared field by field, then passed to DescribedState to see its settings
 * arrive in a DeviceState. A table of faulty texts follows, where each must raise a
 * DescriptionError whose message contains a given part. In the parsed result, followers, variables
 * and commands refer to values by their index in order of declaration.
 */
#include "kv/hartsim/DeviceDescription.h"

#include <gtest/gtest.h>

#include "kv/hartsim/DescribedDevice.h"

namespace kv::hartsim {
namespace {

using namespace std::chrono_literals;

// The order of the value lines matters to the test below: SETPOINT is 0, POSITION 1, SUPPLY 2,
// MODE 3, NOTE 4 and SERIAL 5. The text also covers comments, a blank line and quoted words with
// spaces.
constexpr const char* kPositionerText = R"(# a positioner
device mfr=0x60,type=0x31,id=0x000101,tag=FV101
device "descriptor=PLUG VALVE"   # a second device line adds to the first

value SETPOINT float 50 min=0 max=100
value POSITION float 0 follows=SETPOINT tau=2000
value SUPPLY   float 4.2 sine=0.5 period=60000
value MODE u8 1 min=0 max=3
value NOTE packed:8 "open up"
value SERIAL latin:8 "SN-0042" readonly
variable 0 POSITION units=57
command 130 reply POSITION SETPOINT MODE
command 131 request SETPOINT reply SETPOINT
command 132 request MODE NOTE reply MODE config
)";

TEST(DeviceDescription, ReadsIdentityValuesVariablesAndCommands) {
    const DeviceDescription d = ParseDescription(kPositionerText);
    // Settings of several device lines are joined with commas in order. The quotes keep "PLUG
    // VALVE" together as one word and are then dropped.
    EXPECT_EQ(d.deviceSettings, "mfr=0x60,type=0x31,id=0x000101,tag=FV101,descriptor=PLUG VALVE");
    ASSERT_EQ(d.values.size(), 6u);
    const ValueDescription& setpoint = d.values[0];
    EXPECT_EQ(setpoint.name, "SETPOINT");
    EXPECT_EQ(setpoint.type, FieldType::Float);
    EXPECT_DOUBLE_EQ(setpoint.initial, 50.0);
    EXPECT_EQ(setpoint.min, 0.0);
    EXPECT_EQ(setpoint.max, 100.0);
    // Index 0 is SETPOINT, the value POSITION follows.
    EXPECT_EQ(d.values[1].follows, 0u);
    EXPECT_EQ(d.values[1].tau, 2000ms);
    EXPECT_DOUBLE_EQ(d.values[2].sineAmplitude, 0.5);
    EXPECT_EQ(d.values[2].sinePeriod, 60000ms);
    EXPECT_EQ(d.values[3].type, FieldType::U8);
    EXPECT_EQ(d.values[4].type, FieldType::Packed);
    // Packed ASCII has no lower case, so the initial text is turned to upper case.
    EXPECT_EQ(d.values[4].initialText, "OPEN UP");
    // Eight characters of 6 bits are 48 bits, or 6 bytes on the wire.
    EXPECT_EQ(d.values[4].WireSize(), 6u);
    EXPECT_EQ(d.values[5].initialText, "SN-0042");
    EXPECT_TRUE(d.values[5].readOnly);
    ASSERT_EQ(d.variables.size(), 1u);
    EXPECT_EQ(d.variables[0].slot, 0u);
    EXPECT_EQ(d.variables[0].value, 1u);
    EXPECT_EQ(d.variables[0].units, 57);
    ASSERT_EQ(d.commands.size(), 3u);
    EXPECT_EQ(d.commands[0].number, 130);
    EXPECT_TRUE(d.commands[0].request.empty());
    // Fields keep the order of the command line, not of the declarations: POSITION, SETPOINT,
    // MODE.
    EXPECT_EQ(d.commands[0].reply, (std::vector<std::size_t>{1, 0, 3}));
    EXPECT_EQ(d.commands[2].request, (std::vector<std::size_t>{3, 4}));
    // The word config after the reply fields is read as a flag, not as the name of another value.
    EXPECT_TRUE(d.commands[2].configChange);
    EXPECT_FALSE(d.commands[1].configChange);

    // Type, id, tag and descriptor must come from the text and replace what the default device
    // holds.
    const DeviceState state = DescribedState(d, DefaultDevice(0));
    EXPECT_EQ(state.deviceType, 0x31);
    EXPECT_EQ(state.deviceId, 0x000101u);
    EXPECT_EQ(state.tag, "FV101");
    EXPECT_EQ(state.descriptor, "PLUG VALVE");
}

TEST(DeviceDescription, AcceptsWindowsLineEndsAndBlankLines) {
    // The carriage return has to count as white space. Otherwise it would stick to the last word
    // of a line, making the initial value "7\r" and the field name "A\r". Lines with only blanks
    // are skipped.
    const DeviceDescription d =
        ParseDescription("value A u16 7\r\n\r\n  \t\r\ncommand 128 reply A\r\n");
    ASSERT_EQ(d.values.size(), 1u);
    EXPECT_EQ(d.values[0].type, FieldType::U16);
    EXPECT_EQ(d.commands.at(0).reply.size(), 1u);
}

struct ErrorCase {
    const char* name;
    // A std::string, because some of the texts are put together at run time.
    std::string text;
    const char* error;  // a part of the message
};

// Keeps messages short: some of the texts are tens of kilobytes long.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Appends a running number to each line so that the names differ; otherwise the duplicate name
// would be refused before the limit on the count is reached. Repeat("value V", 2) gives "value V0
// u8 0" and "value V1 u8 0", each ending in a line feed.
std::string Repeat(const std::string& line, std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += line + std::to_string(i) + " u8 0\n";
    }
    return text;
}

// Each text is meant to break one rule, so that the expected part of the message can come from
// that rule alone. A value can follow only one declared before it, which rules out following
// itself or going round in a circle. Where a case has several lines, the number in the message
// tells which one was at fault.
std::vector<ErrorCase> ErrorCases() {
    // Some cases depend on sizes. 1e999 is beyond the range of a double. Eight fields of 32 bytes
    // make 256, more than the one-byte count of a frame can express. With one value too many, the
    // last of the 129 lines is the one reported. The overlong line is a comment, so its length is
    // the only thing to object to, and the overlong text is all line feeds for the same reason.
    return {
        {"unknown_statement", "value A u8 1\nshape round\n", "line 2: unknown statement \"shape\""},
        {"value_too_short", "value A u8", "line 1: value needs NAME TYPE INITIAL"},
        {"bad_name", "value A-B u8 1", "is not a name"},
        {"name_too_long", "value " + std::string(33, 'N') + " u8 1", "is not a name"},
        {"name_twice", "value A u8 1\nvalue A u8 2", "line 2: value \"A\" is declared twice"},
        {"unknown_type", "value A int 1", "unknown type \"int\""},
        {"packed_not_multiple_of_4", "value A packed:6 X", "multiple of 4"},
        {"text_too_long", "value A latin:40 X", "invalid text length"},
        {"text_length_zero", "value A latin:0 X", "must be 1 to 32"},
        {"initial_not_a_number", "value A float high", "invalid initial value"},
        {"initial_infinite", "value A float 1e999", "invalid initial value"},
        {"u8_initial_too_big", "value A u8 256", "does not fit its type"},
        {"u16_negative", "value A u16 -1", "does not fit its type"},
        {"u24_fraction", "value A u24 1.5", "does not fit its type"},
        {"initial_text_too_long", "value A packed:4 ABCDE", "longer than 4"},
        {"initial_text_unpackable", "value A packed:4 A~", "not packed ASCII"},
        {"unquoted_end", "value A latin:8 \"open", "no closing quote"},
        {"follows_unknown", "value A float 0 follows=B tau=10",
         "no value \"B\" was declared before"},
        {"follows_later", "value A float 0 follows=B tau=10\nvalue B float 0", "no value \"B\""},
        {"follows_itself", "value A float 0 follows=A tau=10", "no value \"A\""},
        {"follows_text", "value T latin:4 X\nvalue A float 0 follows=T tau=10", "cannot follow"},
        {"follows_without_tau", "value B float 0\nvalue A float 0 follows=B", "tau=MS above 0"},
        {"sine_without_period", "value A float 0 sine=1", "period=MS above 0"},
        {"follows_and_sine", "value B float 0\nvalue A float 0 follows=B tau=5 sine=1 period=5",
         "not both"},
        {"min_above_max", "value A float 0 min=5 max=1", "min of A is above its max"},
        {"option_on_text", "value A latin:4 X min=1", "does not apply"},
        {"unknown_option", "value A float 0 colour=red", "unknown option \"colour\""},
        {"negative_tau", "value B float 0\nvalue A float 0 follows=B tau=-5", "invalid tau"},
        {"variable_slot_4", "value A float 0\nvariable 4 A", "invalid variable slot"},
        {"variable_text", "value A latin:4 X\nvariable 0 A", "cannot read the text"},
        {"variable_twice", "value A float 0\nvariable 0 A\nvariable 0 A", "line 3"},
        {"variable_bad_units", "value A float 0\nvariable 0 A units=300", "invalid unit code"},
        {"command_without_number", "command", "needs its NUMBER"},
        {"command_256", "command 256", "invalid command number"},
        {"command_twice", "command 130\ncommand 130", "line 2: command 130 is described twice"},
        {"field_before_section", "value A u8 0\ncommand 130 A", "say request or reply"},
        {"field_unknown", "command 130 reply A", "no value \"A\""},
        {"writes_read_only", "value A u8 0 readonly\ncommand 130 request A", "read-only A"},
        {"reply_too_long", "value A latin:32 X\ncommand 130 reply A A A A A A A A",
         "do not fit in a frame"},
        {"device_bad_setting", "device colour=red", "line 1: unknown device setting"},
        {"device_two_words", "device tag=A tag=B", "one word"},
        {"too_many_values", Repeat("value V", kMaxDescribedValues + 1),
         "line 129: more than 128 values"},
        {"line_too_long", "# " + std::string(kMaxDescriptionLine, 'x'),
         "line 1: the line is longer"},
        {"text_too_long_overall", std::string(kMaxDescriptionBytes + 1, '\n'),
         "longer than 64 KiB"},
    };
}

class DescriptionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DescriptionErrorTest, RefusesWithTheLineAndTheReason) {
    const ErrorCase& c = GetParam();
    // FAIL leaves the test when the text is accepted. An exception of another type is not caught
    // here, and GoogleTest reports it as a failure too.
    try {
        ParseDescription(c.text);
        FAIL() << "accepted";
    } catch (const DescriptionError& e) {
        // Only a part is compared, so the rest of the wording may change. On a mismatch the whole
        // message is printed.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
}

// ValuesIn copies the cases, so the temporary vector may go. The names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DescriptionErrorTest, ::testing::ValuesIn(ErrorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read raises the same exception type as a faulty text, so a caller needs
// one handler for both. The message has to contain the path.
TEST(DeviceDescription, LoadRefusesAMissingFileByName) {
    try {
        LoadDescription("/nonexistent/positioner.txt");
        FAIL() << "accepted";
    } catch (const DescriptionError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/positioner.txt"), std::string::npos);
    }
}

}  // namespace
}  // namespace kv::hartsim
