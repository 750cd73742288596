/*
 * Pins the exact wording of two error text functions, line breaks included: a table covers the
 * texts picked by a device exception code, and a second test covers the server texts with and
 * without a server name.
 */
#include "core/ScanErrorText.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(ScanErrorTextTest, DeviceExceptionsByCode) {
    // Codes 0 and 6 sit just outside the known range 1 to 5, so both must fall back to the unknown
    // text. Of the known codes, 4 and 5 work the node argument into their message.
    const struct {
        int code;
        const char* want;
    } cases[] = {
        {1, "The Mux found was not the expected type.\nPlease change the setting."},
        {2, "The Mux responded BUSY.\nPlease try again later."},
        {3, "Found a device, but could not connect to it\nbecause the master gender setting may "
            "be incompatible.\nPlease change the setting."},
        {4, "Found a device at node 3.\nThe device may be disconnected."},
        {5, "node 3\nPlease change the protocol."},
        {0, "Unknown error occurred."},
        {6, "Unknown error occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DeviceExceptionText(c.code, "node 3"), c.want);
    }
}

TEST(ScanErrorTextTest, ServerErrors) {
    EXPECT_EQ(ServerErrorText("Unspecified error", ""),
              "Server communications error occurred: \nUnspecified error");
    EXPECT_EQ(ServerErrorText("Unspecified error", "Vendor.HART.1"),
              "Server named Vendor.HART.1 had communications error: \nUnspecified error");
}

}  // namespace
}  // namespace kv::launcher
