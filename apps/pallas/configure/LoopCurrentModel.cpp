/*
 * Carries the loop settings between the panel's texts, the device variables and the adapter.
 * ReadFromDevice leaves its results in the variables, so Show has to run after it to turn them
 * into entries; ApplyToDevice goes the other way, from texts to variables to commands. The model
 * holds no state of its own: the variables are what its methods share.
 */
#include "configure/LoopCurrentModel.h"

#include <cstdlib>
#include <optional>

#include "configure/ConfigureValues.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "report/UnitCodeTable.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

constexpr std::uint8_t kSpecialCurve = 4;
constexpr int kLutBlocks = 8;
constexpr float kAnyFloat = 3.4e38F;

std::string MaName(std::size_t row) {
    return "pv_lookup_ma_value" + std::to_string(row + 1);
}

std::string EngName(std::size_t row) {
    return "pv_lookup_eng_value" + std::to_string(row + 1);
}

// The text selects the canned command, so its spelling matters: "Read" with block 3 gives "zRead
// Primary variable LUT Values_3".
std::string LutName(const char* direction, int block) {
    return kv::hartcmds::StringPrintf("z%s Primary variable LUT Values_%d", direction, block);
}

bool IsBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

bool IsLutNumber(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && IsBlankOrTab(text[first])) {
        ++first;
    }
    const char* start = text.c_str() + first;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start) {
        return false;
    }
    // ".0" parses to 0 as well but starts with another character, so it is refused here; "0.5" is
    // not zero and passes.
    if (value == 0.0 && *start != '0') {
        return false;
    }
    while (*end != '\0' && IsBlankOrTab(*end)) {
        ++end;
    }
    return *end == '\0';
}

LoopCurrentEntries LoopCurrentModel::Show() const {
    LoopCurrentEntries e;
    const auto unit = static_cast<std::uint8_t>(ConfigInteger("pv_Units"));
    for (std::size_t row = 0; row < UnitCodeTable.size(); ++row) {
        if (UnitCodeTable[row].code == unit) {
            e.pvUnitRow = static_cast<int>(row);
            break;
        }
    }
    // Code 4 and any other nonzero code show as index 1, which ApplyToDevice stores as 4.
    e.linearization = ConfigInteger("Transfer Function") != 0 ? 1 : 0;
    for (std::size_t i = 0; i < kLoopValues; ++i) {
        e.values[i] = kv::hartcmds::StringPrintf(kLoopValueSpecs[i].format,
                                                 ConfigNumber(kLoopValueSpecs[i].variable));
    }
    for (std::size_t row = 0; row < kLutRows; ++row) {
        e.lut[row][0] = kv::hartcmds::StringPrintf("%0.2f", ConfigNumber(MaName(row)));
        e.lut[row][1] = kv::hartcmds::StringPrintf("%0.2f", ConfigNumber(EngName(row)));
    }
    return e;
}

bool LoopCurrentModel::ReadFromDevice() {
    bool read = false;
    SendShowingFailure([&](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SendHartCmd(15, &block, kNoSubCommand);
        device->SendHartCmd(170, &block, kNoSubCommand);
        for (int b = 1; b <= kLutBlocks; ++b) {
            device->SendCannedCmd(LutName("Read", b).c_str(), &block);
        }
        // Reached only when no command has broken off the sequence, so a failure leaves the result
        // false.
        read = true;
    });
    return read;
}

bool LoopCurrentModel::ApplyToDevice(const LoopCurrentEntries& e) {
    // All loop values are parsed before the first variable is set, so one bad text returns with
    // the variables untouched.
    std::array<float, kLoopValues> values{};
    for (std::size_t i = 0; i < kLoopValues; ++i) {
        const auto value = ExchangeFloat(e.values[i], -kAnyFloat, kAnyFloat);
        if (!value) {
            return false;
        }
        values[i] = *value;
    }
    // A unit the table does not hold stays as the device reported it.
    if (e.pvUnitRow >= 0 && e.pvUnitRow < static_cast<int>(UnitCodeTable.size())) {
        SetConfigNumber("pv_Units", UnitCodeTable[static_cast<std::size_t>(e.pvUnitRow)].code);
    } else {
        SetConfigNumber("pv_Units", ConfigInteger("pv_Units"));
    }
    SetConfigNumber("Transfer Function", e.linearization != 0 ? kSpecialCurve : 0);
    for (std::size_t i = 0; i < kLoopValues; ++i) {
        SetConfigNumber(kLoopValueSpecs[i].variable, static_cast<double>(values[i]));
    }
    for (std::size_t row = 0; row < kLutRows; ++row) {
        // Cells are not checked here: text without a leading number stores 0 and "12x" stores 12,
        // so a caller that wants the IsLutNumber rule applies it beforehand.
        SetConfigNumber(MaName(row), std::strtod(e.lut[row][0].c_str(), nullptr));
        SetConfigNumber(EngName(row), std::strtod(e.lut[row][1].c_str(), nullptr));
    }
    bool written = false;
    // The commands are passed no values, so the variables must be set before this point. After a
    // failed command they keep the new entries.
    SendShowingFailure([&](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        for (const int command : {34, 35, 44, 47, 171}) {
            device->SendHartCmd(command, &block, kNoSubCommand);
        }
        for (int b = 1; b <= kLutBlocks; ++b) {
            device->SendCannedCmd(LutName("Write", b).c_str(), &block);
        }
        written = true;
    });
    return written;
}

}  // namespace kv::pallas
