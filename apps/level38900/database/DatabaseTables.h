#pragma once
// The tables and rules of Orlent 38900's Database dialog that need no window: the standard
// displacer heights and their search, the lists' mapping of the device's Force, Arm Length and
// chamber material bytes, and the validation of the entries with its messages in order.
// Sends no HART command; reads no device variable.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::level38900 {

// The standard heights: the inch sizes and "Custom(inches)" (entries 0 to 8), then the
// millimetre sizes and "Custom(mm)" (entries 9 to 16).
inline constexpr int kInchHeightEntries = 9;
inline constexpr int kHeightEntries = 17;
const std::array<std::string_view, kHeightEntries>& StandardHeightTexts();

// The first standard entry (9 to 15 for "mm", else 0 to 7) whose size over `height` lies strictly
// between 0.99999 and 1.00001, both at least 0.0001 in magnitude; -1 when none matches.
int FindStandardHeight(double height, std::string_view heightUnit);

// The list indexes of the device bytes and back: Force 0, 1, 2 as such and 4 as 3; Arm Length
// 2, 4, 8 as 1, 2, 3; anything else "Non Standard" (0).
int ForceIndex(std::uint8_t force);
std::uint8_t ForceFromIndex(int index);
int ArmLengthIndex(std::uint8_t armLength);
std::uint8_t ArmLengthFromIndex(int index);
// The chamber material radio: the highest set bit among bits 0 to 2 plus one, 0 for none; and
// the material bits of a radio index (bits 3 and 4, Drain and Vent, are the caller's).
int ChamberMaterialIndex(std::uint8_t chamberOptions);
std::uint8_t ChamberMaterialBits(int index);

// The height text as a number: double-quote characters removed when it ends with one, then the
// numeric entry rules; nothing for any other text.
std::optional<float> ReadDatabaseHeight(std::string_view text);

// Dialog controls the validation puts the focus on.
inline constexpr int kDbVolumeEdit = 1394;
inline constexpr int kDbWeightEdit = 1231;
inline constexpr int kDbHeightList = 1595;
inline constexpr int kDbDiameterEdit = 1240;

struct DatabaseEntries {
    double volume = 0.0;
    double weight = 0.0;
    double diameter = 0.0;
    std::string volumeUnit;
    std::string weightUnit;
    std::string heightUnit;
    std::string heightText;
    bool customHeight = false;
    bool withDisplacer = false;
    bool nonStandard = false;
    bool stainless = false;
    bool extensionRod = false;
};

enum class DatabaseIcon { Warning, Information };

// A refused entry: the message, its icon and the control to focus (0: none).
struct DatabaseRefusal {
    std::string message;
    DatabaseIcon icon = DatabaseIcon::Warning;
    int focus = 0;
};

// The checks in order; the first failing one, or nothing when all pass. `unitCode` turns a unit
// name into its HART code (255 when the name has none).
std::optional<DatabaseRefusal> ValidateDatabaseEntries(
    const DatabaseEntries& entries, std::uint8_t (*unitCode)(std::string_view name));

}  // namespace kv::level38900
