/*
 * Checks how raw device values become the texts of the firmware information fields, with one full
 * set of values for each of two manufacturers.
 */
#include "dialogs/FirmwareInfo.h"

#include <gtest/gtest.h>

namespace kv::pallas {
namespace {

// The hardware revision is the upper five bits: 0x2A is 42, and 42 / 8 gives 5; 0xFF gives 31.
TEST(FirmwareInfoTest, FieldsByManufacturerWithTheHardwareRevisionInTheUpperBits) {
    struct Case {
        const char* name;
        FirmwareValues values;
        FirmwareInfoFields want;
    };
    const Case cases[] = {
        {"PALLAS",
         {101, 0x0A0B0C, "SN-1", "00:17:0D", 7, 10, 0x2A, 3},
         {"Quendrabor-Brokmar", "Pallas", "658188", "SN-1", "00:17:0D", "7", "10", "5", "3"}},
        {"LANCET",
         {224, 1, "", "", 7, 7, 0xFF, 255},
         {"Harrowgate Corporation", "Lancet", "1", "", "", "7", "7", "31", "255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirmwareInfoFor(c.values), c.want);
    }
}

}  // namespace
}  // namespace kv::pallas
