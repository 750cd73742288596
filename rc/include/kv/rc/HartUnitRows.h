#pragma once
// HART engineering-unit codes and their short names, after the HART common table of unit codes,
// and what a program text library builds from them: the codes closed by 255 and the names at the
// same positions. A program whose drop lists name some units otherwise gives those names as
// renames, so that its code-to-name and name-to-code look-ups stay inverse.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::rc::units {

struct UnitRow {
    std::uint8_t code;
    const char* name;
};

inline constexpr UnitRow kHartUnitRows[] = {
    // Pressure
    {1, "inH2O"},
    {2, "inHg"},
    {3, "ftH2O"},
    {4, "mmH2O"},
    {5, "mmHg"},
    {6, "psi"},
    {7, "bar"},
    {8, "mbar"},
    {9, "g/cm2"},
    {10, "kg/cm2"},
    {11, "Pa"},
    {12, "kPa"},
    {13, "torr"},
    {14, "atm"},
    // Volumetric flow
    {15, "ft3/min"},
    {16, "gal/min"},
    {17, "l/min"},
    {18, "ImpGal/min"},
    {19, "m3/h"},
    // Velocity
    {20, "ft/s"},
    {21, "m/s"},
    // Volumetric flow
    {22, "gal/s"},
    {23, "Mgal/d"},
    {24, "l/s"},
    {25, "Ml/d"},
    {26, "ft3/s"},
    {27, "ft3/d"},
    {28, "m3/s"},
    {29, "m3/d"},
    {30, "ImpGal/h"},
    {31, "ImpGal/d"},
    // Temperature
    {32, "degC"},
    {33, "degF"},
    {34, "degR"},
    {35, "K"},
    // Electrical
    {36, "mV"},
    {37, "ohm"},
    {38, "Hz"},
    {39, "mA"},
    // Volume
    {40, "gal"},
    {41, "l"},
    {42, "ImpGal"},
    {43, "m3"},
    // Length and volume
    {44, "ft"},
    {45, "m"},
    {46, "bbl"},
    {47, "in"},
    {48, "cm"},
    {49, "mm"},
    // Time
    {50, "min"},
    {51, "s"},
    {52, "h"},
    {53, "d"},
    // Viscosity, conductance, analytical
    {54, "cSt"},
    {55, "cP"},
    {56, "uS"},
    {57, "%"},
    {58, "V"},
    {59, "pH"},
    // Mass
    {60, "g"},
    {61, "kg"},
    {62, "t"},
    {63, "lb"},
    {64, "STon"},
    {65, "LTon"},
    // Conductivity, force, torque
    {66, "mS/cm"},
    {67, "uS/cm"},
    {68, "N"},
    {69, "N m"},
    // Mass flow
    {70, "g/s"},
    {71, "g/min"},
    {72, "g/h"},
    {73, "kg/s"},
    {74, "kg/min"},
    {75, "kg/h"},
    {76, "kg/d"},
    {77, "t/min"},
    {78, "t/h"},
    {79, "t/d"},
    {80, "lb/s"},
    {81, "lb/min"},
    {82, "lb/h"},
    {83, "lb/d"},
    {84, "STon/min"},
    {85, "STon/h"},
    {86, "STon/d"},
    {87, "LTon/h"},
    {88, "LTon/d"},
    // Energy
    {89, "Dtherm"},
    // Density and concentration
    {90, "SGU"},
    {91, "g/cm3"},
    {92, "kg/m3"},
    {93, "lb/gal"},
    {94, "lb/ft3"},
    {95, "g/ml"},
    {96, "kg/l"},
    {97, "g/l"},
    {98, "lb/in3"},
    {99, "STon/yd3"},
    {100, "degTwad"},
    {101, "degBrix"},
    {102, "degBaum hv"},
    {103, "degBaum lt"},
    {104, "degAPI"},
    {105, "% sol/wt"},
    {106, "% sol/vol"},
    {107, "degBall"},
    {108, "proof/vol"},
    {109, "proof/mass"},
    // Volume
    {110, "bush"},
    {111, "yd3"},
    {112, "ft3"},
    {113, "in3"},
    // Velocity and angular velocity
    {114, "in/s"},
    {115, "in/min"},
    {116, "ft/min"},
    {117, "deg/s"},
    {118, "rev/s"},
    {119, "rpm"},
    {120, "m/h"},
    // Flow at normal or standard conditions
    {121, "Nm3/h"},
    {122, "Nl/h"},
    {123, "SCFM"},
    // Volume, mass, energy, power
    {124, "bbl liq"},
    {125, "oz"},
    {126, "ft lbf"},
    {127, "kW"},
    {128, "kWh"},
    {129, "hp"},
    // Volumetric flow
    {130, "ft3/h"},
    {131, "m3/min"},
    {132, "bbl/s"},
    {133, "bbl/min"},
    {134, "bbl/h"},
    {135, "bbl/d"},
    {136, "gal/h"},
    {137, "ImpGal/s"},
    {138, "l/h"},
    // Concentration, power, angle, pressure
    {139, "ppm"},
    {140, "Mcal/h"},
    {141, "MJ/h"},
    {142, "Btu/h"},
    {143, "deg"},
    {144, "rad"},
    {145, "inH2O 60F"},
    // Concentration
    {146, "ug/l"},
    {147, "ug/m3"},
    {148, "% cnsst"},
    {149, "vol%"},
    {150, "% stm qual"},
    // Length, specific volume, capacitance, concentration
    {151, "ft in16"},
    {152, "ft3/lb"},
    {153, "pF"},
    {154, "ml/l"},
    {155, "ul/l"},
    {160, "% plato"},
    {161, "% LEL"},
    // Energy, resistance, volume at normal or standard conditions
    {162, "Mcal"},
    {163, "kohm"},
    {164, "MJ"},
    {165, "Btu"},
    {166, "Nm3"},
    {167, "Nl"},
    {168, "SCF"},
    {169, "ppb"},
    // Later additions
    {235, "gal/d"},
    {236, "hl"},
    {237, "MPa"},
    {238, "inH2O 4C"},
    {239, "mmH2O 4C"},
    // Codes with a meaning of their own
    {250, "Not Used"},
    {251, "None"},
    {252, "Unknown"},
    {253, "Special"},
};

inline constexpr std::size_t kUnitCount = std::size(kHartUnitRows);
inline constexpr std::uint8_t kEndOfCodes = 255;

struct UnitExports {
    std::array<std::uint8_t, kUnitCount + 1> codes{};
    std::array<const char*, kUnitCount> names{};
};

// The table's codes and names with `renames` applied (a rename's code must be in the table).
constexpr UnitExports MakeUnitExports(std::span<const UnitRow> renames) {
    UnitExports exports;
    for (std::size_t i = 0; i < kUnitCount; ++i) {
        exports.codes[i] = kHartUnitRows[i].code;
        exports.names[i] = kHartUnitRows[i].name;
        for (const UnitRow& rename : renames) {
            if (rename.code == kHartUnitRows[i].code) {
                exports.names[i] = rename.name;
            }
        }
    }
    exports.codes[kUnitCount] = kEndOfCodes;
    return exports;
}

// Each code once and never the closing 255; each name once, so that a name finds one code.
constexpr bool ExportsAreInvertible(const UnitExports& exports) {
    for (std::size_t i = 0; i < kUnitCount; ++i) {
        if (exports.codes[i] == kEndOfCodes) {
            return false;
        }
        for (std::size_t j = i + 1; j < kUnitCount; ++j) {
            if (exports.codes[i] == exports.codes[j] ||
                std::string_view(exports.names[i]) == std::string_view(exports.names[j])) {
                return false;
            }
        }
    }
    return true;
}

static_assert(kUnitCount < 0x7FFF, "the count is exported as a signed 16-bit value");

}  // namespace kv::rc::units

// Defines the library's three exported unit symbols from a UnitExports constant (once per
// library). std::array has the layout of the plain arrays a reader takes the symbols for.
#define KV_RC_DEFINE_UNIT_EXPORTS(exports)                                                  \
    extern "C" const std::array<std::uint8_t, kv::rc::units::kUnitCount + 1> cPossible =    \
        (exports).codes;                                                                    \
    extern "C" const std::array<const char*, kv::rc::units::kUnitCount> sUnitName =         \
        (exports).names;                                                                    \
    extern "C" const std::int16_t nUtilNumNames =                                           \
        static_cast<std::int16_t>(kv::rc::units::kUnitCount)
