// The diagnostics' device over a program's bound variables: numbers read and written in the
// width the program's store gives each variable, widths a number's kind cannot have refused,
// and only the names the program declares absent reading as 0 (a mistyped name fails).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/BoundDiagDevice.h"
#include "server/BoundParameterStore.h"

namespace kv::appkit {
namespace {

// The same shared names bound in other widths than the positioners' table (a program that binds
// "Speed" in 16 bits, the counters in two or one byte), and variables no number fits.
constexpr std::array<ParameterWidth, 11> kVariables{{
    {"Speed", 2},
    {"Curve", 1},
    {"Travel", 4},
    {"Cycles", 2},
    {"PresUnits", 1},
    {"LowerSpringRangeScaled", 2},
    {"UpperSpringRangeScaled", 4},
    {"Friction", 4},
    {"StartPos", 2},
    {"Param", 8},
    {"ResponseOpen", 2},
}};

struct NumberCase {
    const char* name;  // a shared or a program's own name
    double written;
    std::optional<double> read;  // none: refused both ways, the variable's bytes untouched
    const char* variable;        // the program's own name, for the bytes
};

TEST(BoundDiagDeviceTest, NumbersTakeTheStoresWidthAndRefuseOneTheirKindCannotHave) {
    const std::vector<NumberCase> cases{
        {"Speed Level", 300.0, 300.0, "Speed"},  // two bytes: no longer cut to one
        {"Speed Level", 70000.0, 65535.0, "Speed"},
        {"Curve Select", 2.0, 2.0, "Curve"},
        {"Curve Select", 256.0, 255.0, "Curve"},
        {"Total Travel", 4000000.0, 4000000.0, "Travel"},
        {"Number of Cycles", 70000.0, 65535.0, "Cycles"},  // held at the end, never wrapped
        {"Number of Cycles", -3.0, 0.0, "Cycles"},
        {"Scaled Lower Spring Range", -1200.0, -1200.0, "LowerSpringRangeScaled"},
        {"Scaled Lower Spring Range", -40000.0, -32768.0, "LowerSpringRangeScaled"},
        {"Scaled Upper Spring Range", -70000.0, -70000.0, "UpperSpringRangeScaled"},
        {"Friction", 1.5, 1.5, "Friction"},
        {"ResponseOpen", 12.9, 12.0, "ResponseOpen"},
        {"EXT Start Position", 40.0, std::nullopt, "StartPos"},  // a real in two bytes
        {"Param", 1.0, std::nullopt, "Param"},                   // an integer of eight bytes
    };
    BoundParameterStore store(kVariables);
    BoundDiagDevice device(store);
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.written));
        store.Clear();
        auto* bytes = static_cast<std::uint8_t*>(store.Address(c.variable));
        ASSERT_NE(bytes, nullptr);
        const std::size_t width = store.Width(c.variable);
        std::memset(bytes, 0x5A, width);
        const std::vector<std::uint8_t> before(bytes, bytes + width);
        if (!c.read) {
            EXPECT_THROW(device.SetNumber(c.name, c.written), std::logic_error);
            EXPECT_THROW((void)device.Number(c.name), std::logic_error);
            EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + width), before);
            continue;
        }
        device.SetNumber(c.name, c.written);
        EXPECT_EQ(device.Number(c.name), *c.read);
        EXPECT_EQ(device.Bytes(c.name).size(), width);
    }
}

TEST(BoundDiagDeviceTest, OnlyTheNamesAProgramDeclaresAbsentReadAsZero) {
    BoundParameterStore store(kVariables);
    BoundDiagDevice device(store, {"TV"});
    // JVP2 has no supply pressure: it reads 0, and setting it changes nothing.
    EXPECT_EQ(device.Number("Supply Pressure"), 0.0);
    EXPECT_NO_THROW(device.SetNumber("Supply Pressure", 80.0));
    EXPECT_EQ(device.Number("Supply Pressure"), 0.0);
    // A name mistyped, or one the program neither binds nor declares absent, fails.
    for (const char* name : {"Speed Levle", "Supply Pressure 2", "SupplyPresF"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)device.Number(name), std::logic_error);
        EXPECT_THROW(device.SetNumber(name, 1.0), std::logic_error);
    }
    // Without the declaration the supply pressure fails too.
    BoundDiagDevice undeclared(store);
    EXPECT_THROW((void)undeclared.Number("Supply Pressure"), std::logic_error);
}

}  // namespace
}  // namespace kv::appkit
