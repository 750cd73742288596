/*
 * Follows a parameter binding through its two steps: BindingsByName turns an ordered list of names
 * into addresses and sizes, and BindParameters hands these to the server in the same order. The
 * first step is tested without a server, the second against a recording stub. The last test pins
 * the length of the multiplexer record's name order and some of its positions.
 */
#include "connections/ParameterBinding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "StubHartIO.h"
#include "kv/platform/KvComError.h"

namespace kv::devframework {
namespace {

// Records each binding; refuses the one named in m_refused with E_FAIL.
class BindingServer final : public test::StubHartIO {
public:
    using IKVHartIO::SetParamAddress;
    HRESULT SetParamAddress(const std::string& name, void* address, std::size_t size) override {
        if (name == m_refused) {
            return E_FAIL;
        }
        // The name slot stays null; the copy in m_names at the same index holds the name.
        m_bound.push_back({nullptr, address, size});
        m_names.push_back(name);
        return S_OK;
    }
    std::string m_refused;
    std::vector<BoundParameter> m_bound;
    std::vector<std::string> m_names;
};

// The widths 1, 2 and 4 differ, so a mixed-up binding shows in its size as well as in its address.
struct Storage {
    std::uint8_t sharedA = 0;
    std::uint16_t ownA = 0;
    std::uint32_t ownB = 0;
};

TEST(ParameterBindingTest, EachNameComesFromTheFirstSourceThatHasIt) {
    Storage s;
    // A second variable offered as "A". The shared source is searched first, so this address must
    // not turn up in the result.
    std::uint8_t shadow = 0;
    const std::array<BoundParameter, 1> shared{{{"A", &s.sharedA, 1}}};
    const std::array<BoundParameter, 3> own{
        {{"A", &shadow, 1}, {"B", &s.ownA, 2}, {"C", &s.ownB, 4}}};
    // "A" stands here twice and gets an entry each time, so three distinct names give four
    // bindings.
    const std::array<std::string_view, 4> order{"C", "A", "B", "A"};

    const auto bindings = BindingsByName(order, {shared, own});

    ASSERT_EQ(bindings.size(), 4U);
    EXPECT_EQ(bindings[0].address, &s.ownB);
    EXPECT_EQ(bindings[0].size, 4U);
    EXPECT_EQ(bindings[1].address, &s.sharedA);
    EXPECT_EQ(bindings[2].address, &s.ownA);
    EXPECT_EQ(bindings[3].address, &s.sharedA);
}

TEST(ParameterBindingTest, ANameWithoutVariableIsRefusedBeforeAnyBinding) {
    Storage s;
    const std::array<BoundParameter, 1> own{{{"B", &s.ownA, 2}}};
    const std::array<std::string_view, 2> order{"B", "Missing"};
    // "B" could be resolved, yet the call throws for "Missing". No server takes part at this
    // point, so a bad list cannot leave one half bound.
    EXPECT_THROW(BindingsByName(order, {own}), std::logic_error);
}

TEST(ParameterBindingTest, BindsInOrderWithSizesAndNamesAFailedCall) {
    Storage s;
    const std::array<BoundParameter, 3> bindings{
        {{"A", &s.sharedA, 1}, {"B", &s.ownA, 2}, {"C", &s.ownB, 4}}};
    KvComPtr<BindingServer> server = KvComPtr<BindingServer>::Adopt(new BindingServer());
    BindParameters(*server, bindings);
    EXPECT_EQ(server->m_names, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(server->m_bound.size(), 3U);
    EXPECT_EQ(server->m_bound[1].size, 2U);

    // The second run gets past "A" and fails at "B"; the failed HRESULT must surface as a
    // KvComError whose text contains the name.
    server->m_refused = "B";
    try {
        BindParameters(*server, bindings);
        FAIL() << "a refused binding must throw";
    } catch (const KvComError& error) {
        EXPECT_NE(std::string(error.what()).find("B"), std::string::npos) << error.what();
    }
}

TEST(ParameterBindingTest, TheMuxRecordHas54NamesWithPollingAddressTwice) {
    const auto order = MuxRecordOrder();
    // Has to hold before index 43, the 44th name, is read below.
    ASSERT_EQ(order.size(), 54U);
    EXPECT_EQ(order.front(), "PollingAddress");
    EXPECT_EQ(order[43], "PollingAddress");
    EXPECT_EQ(order.back(), "Packet");
}

}  // namespace
}  // namespace kv::devframework
