/*
 * Turns device bytes into list indexes and back, matches a height to a standard size and checks a
 * whole set of entries. The functions keep no state between calls. They share one constant table
 * of height texts, whose positions are also the entry numbers that the height search returns.
 * Validation reads the height with the same parser that callers can use, so a text accepted there
 * gives the same number later.
 */
#include "database/DatabaseTables.h"

#include <cmath>
#include <cstdlib>

#include "helpers/NumericEntry.h"

namespace kv::level38900 {

namespace {

constexpr std::uint8_t kNoUnitCode = 255;
constexpr double kHeightTolerance = 0.00001;
constexpr double kSmallestHeight = 0.0001;
// The millimetre block starts right after the inch block, so this is entry 9 and moves with the
// inch count.
constexpr int kFirstMmEntry = kInchHeightEntries;
// Stops before entry 16, which is a custom text without a size; kLastInchSize leaves out entry 8
// for the same reason. Both bounds must follow when sizes are added.
constexpr int kLastMmSize = 15;
constexpr int kLastInchSize = 7;

constexpr std::array<std::string_view, kHeightEntries> kHeightTexts = {
    "14\"", "32\"", "48\"", "60\"", "72\"", "84\"", "96\"", "120\"", "Custom(inches)",
    "356",  "813",  "1219", "1254", "1829", "2134", "3048", "Custom(mm)"};

// Both limits belong to the range: with 0 to 40, the values 0 and 40 pass.
bool Outside(double value, double low, double high) {
    return value < low || value > high;
}

}  // namespace

const std::array<std::string_view, kHeightEntries>& StandardHeightTexts() {
    return kHeightTexts;
}

int FindStandardHeight(double height, std::string_view heightUnit) {
    const bool mm = heightUnit == "mm";
    const int first = mm ? kFirstMmEntry : 0;
    const int last = mm ? kLastMmSize : kLastInchSize;
    // The height is the divisor below, so a value at or near zero ends the search first.
    if (std::fabs(height) < kSmallestHeight) {
        return -1;
    }
    for (int entry = first; entry <= last; ++entry) {
        // atof stops at the first character that cannot continue a number, so 14" gives 14 without
        // removing the inch mark.
        const double size = std::atof(std::string(kHeightTexts[entry]).c_str());
        if (std::fabs(size) < kSmallestHeight) {
            continue;
        }
        // The tolerance is relative. 48 over 48.0001 is about 0.999998 and matches; 48 over 48.01
        // is about 0.9998 and does not. A negative height gives a negative ratio and finds
        // nothing.
        const double ratio = size / height;
        if (ratio > 1.0 - kHeightTolerance && ratio < 1.0 + kHeightTolerance) {
            return entry;
        }
    }
    return -1;
}

int ForceIndex(std::uint8_t force) {
    switch (force) {
        case 0:
        case 1:
        case 2:
            return force;
        case 4:
            return 3;
        // Byte 3 also lands here, so it shows as index 0 and converts back to 0.
        default:
            return 0;
    }
}

std::uint8_t ForceFromIndex(int index) {
    if (index >= 0 && index <= 2) {
        return static_cast<std::uint8_t>(index);
    }
    return index == 3 ? 4 : 0;
}

int ArmLengthIndex(std::uint8_t armLength) {
    switch (armLength) {
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        default:
            return 0;
    }
}

std::uint8_t ArmLengthFromIndex(int index) {
    // The shift gives 2, 4 and 8 for indexes 1, 2 and 3. Without the range test index 0 would give
    // 1, and a negative shift count is undefined.
    return index >= 1 && index <= 3 ? static_cast<std::uint8_t>(1U << index) : 0;
}

int ChamberMaterialIndex(std::uint8_t chamberOptions) {
    // Counting down lets the highest material bit win: 0x0D has bits 0, 2 and 3 set and returns 3,
    // from bit 2. Bit 3 is not examined.
    for (int bit = 2; bit >= 0; --bit) {
        if ((chamberOptions >> bit & 1U) != 0) {
            return bit + 1;
        }
    }
    return 0;
}

std::uint8_t ChamberMaterialBits(int index) {
    return index >= 1 && index <= 3 ? static_cast<std::uint8_t>(1U << (index - 1)) : 0;
}

std::optional<float> ReadDatabaseHeight(std::string_view text) {
    std::string number(text);
    // Only a closing inch mark starts the stripping; a quote elsewhere in the text is otherwise
    // left for the number parser to judge.
    if (!number.empty() && number.back() == '"') {
        std::erase(number, '"');
    }
    return kv::devframework::ParseNumberEntry(number);
}

std::optional<DatabaseRefusal> ValidateDatabaseEntries(
    const DatabaseEntries& e, std::uint8_t (*unitCode)(std::string_view name)) {
    using R = DatabaseRefusal;
    // The order decides which message appears when several entries are wrong: negative numbers
    // first, then units, the height, the limits per unit and the option rule.
    if (e.volume < 0) {
        return R{"Displacer Volume must be more than 0."};
    }
    if (e.weight < 0) {
        return R{"Displacer weight must be more than 0."};
    }
    if (e.diameter < 0) {
        return R{"Displacer diameter must be more than 0."};
    }
    for (const std::string* unit : {&e.volumeUnit, &e.weightUnit, &e.heightUnit}) {
        if (unitCode(*unit) == kNoUnitCode) {
            return R{"Invalid Units!"};
        }
    }
    const std::optional<float> height = ReadDatabaseHeight(e.heightText);
    if (!height) {
        return R{"Please enter a number", DatabaseIcon::Information, kDbHeightList};
    }
    if (e.heightUnit == "mm" && Outside(*height, 0, 100000)) {
        return R{"Displacer height must be between 0 mm and 100000 mm.", DatabaseIcon::Warning,
                 kDbHeightList};
    }
    if (e.heightUnit == "inch" && Outside(*height, 0, 3937)) {
        return R{"Displacer height must be between 0 inch and 3937.00 inch.",
                 DatabaseIcon::Warning, kDbHeightList};
    }
    // A diameter of 19.68 held as a float widens to about 19.6800003, which this bound accepts and
    // an exact 19.68 would refuse.
    if (e.customHeight && e.heightUnit == "inch" && Outside(e.diameter, 0, 19.6801)) {
        return R{"Displacer diameter must be between 0 inch and 19.68 inch.",
                 DatabaseIcon::Warning, kDbDiameterEdit};
    }
    if (e.customHeight && e.heightUnit == "mm" && Outside(e.diameter, 0, 500)) {
        return R{"Displacer diameter must be between 0 mm and 500 mm.", DatabaseIcon::Warning,
                 kDbDiameterEdit};
    }
    if (e.volumeUnit == "liter" && Outside(e.volume, 0, 40)) {
        return R{"Displacer Volume must be between 0 liter and 40 liter.", DatabaseIcon::Warning,
                 kDbVolumeEdit};
    }
    if (e.volumeUnit == "Cu_In" && Outside(e.volume, 0, 2441)) {
        return R{"Displacer Volume must be between 0 Cubic Inches and 2441 Cubic Inches.",
                 DatabaseIcon::Warning, kDbVolumeEdit};
    }
    if (e.weightUnit == "g" && Outside(e.weight, 0, 100000)) {
        return R{"Displacer Weight must be between 0 gram and 100000 grams.",
                 DatabaseIcon::Warning, kDbWeightEdit};
    }
    if (e.weightUnit == "kg" && Outside(e.weight, 0, 100)) {
        return R{"Displacer Weight must be between 0 kg and 100 kg.", DatabaseIcon::Warning,
                 kDbWeightEdit};
    }
    if (e.weightUnit == "pound" && Outside(e.weight, 0, 220.45)) {
        return R{"Displacer Weight must be between 0 lb and 220.45 lb.", DatabaseIcon::Warning,
                 kDbWeightEdit};
    }
    if (!e.withDisplacer && (e.nonStandard || e.stainless || e.extensionRod)) {
        return R{"The other options must be selected with option With Displacer."};
    }
    return std::nullopt;
}

}  // namespace kv::level38900
