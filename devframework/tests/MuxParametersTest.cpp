/*
 * Pins the name, position, width and storage of the multiplexer parameters that MuxParameterFields
 * lists, then checks them against a server made by CreateHartIO. The first two tests need only a
 * local MuxParameters; the last one binds the shared instance and reads each address back by name.
 * The table of expected widths is positional, so it has to change together with the field list.
 */
#include "connections/MuxParameters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kv/hartio/KvHartIO.h"

namespace kv::devframework {
namespace {

TEST(MuxParametersTest, EveryParameterHasTheWidthTheServerWrites) {
    struct Case {
        const char* name;
        std::size_t size;
    };
    const Case cases[] = {
        {"PollingAddress", 1},
        {"Dummy", 1},
        {"MfgID", 1},
        {"DeviceType", 1},
        {"DeviceID", 4},
        {"Tag", 9},
        {"Descriptor", 17},
        {"Date", 3},
        {"MaxDelayedResponses", 1},
        {"SubNodesInstalled", 4},
        {"LoopsPerSubnode", 1},
        {"InstrPerLoop", 1},
        {"ScanOption", 1},
        {"MasterMode", 1},
        {"RetryCount", 1},
        {"PreambleCount", 1},
        {"ScanOperation", 1},
        {"ScanCmd", 1},
        {"SearchMethod", 1},
        {"ScanAgeTime", 2},
        {"SubNode", 1},
        {"Loop", 1},
        {"LoopStatus", 1},
        {"NumberInstr", 1},
        {"InstrStatus", 16},
        {"Index", 2},
        {"ChannelNum", 1},
        {"NumDevInList", 2},
        {"NumDevScanned", 2},
        {"Spare", 1},
        {"BusyRetryCount", 1},
        {"MuxProtocol", 1},
        {"Packet", 256},
    };
    MuxParameters params;
    const auto fields = MuxParameterFields(params);
    // Stops the test on a mismatch, because the loop uses the index of a field to read the table
    // and a longer field list would run past its end.
    ASSERT_EQ(fields.size(), std::size(cases));
    std::set<const void*> addresses;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_STREQ(fields[i].name, cases[i].name);  // the binding order
        EXPECT_EQ(fields[i].size, cases[i].size);
        // The second member is false when the address is already in the set, so two names that
        // share one variable fail here.
        EXPECT_TRUE(addresses.insert(fields[i].address).second) << "shared storage";
        const auto found = FindMuxParameter(params, cases[i].name);
        EXPECT_EQ(found.address, fields[i].address);
        EXPECT_EQ(found.size, fields[i].size);
    }
}

TEST(MuxParametersTest, AnUnknownOrMiscasedNameFindsNothing) {
    MuxParameters params;
    // "packet" differs from "Packet" only in case and "Packet " only by a closing blank, so the
    // lookup has to compare the whole name exactly.
    for (const char* name : {"Nope", "packet", "", "Packet "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindMuxParameter(params, name).address, nullptr);
    }
}

// The server refuses a storage smaller than its parameter type, so a parameter that stays
// unbound after binding shows a width that does not fit the server's tables.
TEST(MuxParametersTest, TheServerTakesEveryBindingForBothMultiplexerTables) {
    auto server = kv::hartio::CreateHartIO();
    ASSERT_TRUE(server);
    auto& params = SharedMuxParameters();  // lives as long as the server's process-wide tables
    for (const int deviceCode : {0, 93}) {
        SCOPED_TRACE(deviceCode);
        ASSERT_EQ(server->SetDeviceType(deviceCode, 0, 0, 0), S_OK);
        BindMuxParameters(*server, params);
        for (const auto& field : MuxParameterFields(params)) {
            SCOPED_TRACE(field.name);
            void* bound = nullptr;
            ASSERT_EQ(server->GetParamAddress(field.name, &bound), S_OK);
            // Equal addresses show that the server took this very variable for the name, not just
            // that it knows the name.
            EXPECT_EQ(bound, field.address);
        }
    }
}

}  // namespace
}  // namespace kv::devframework
