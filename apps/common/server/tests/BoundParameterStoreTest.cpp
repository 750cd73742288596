/*
 * Checks the store that gives each named device variable its own bytes, and the tables that name
 * those variables. Most tests build a fresh store from a small table, write through raw addresses
 * as a server would, and read back through the typed and text accessors. They keep two kinds of
 * access apart: the lenient one answers an unknown name with zero, null or empty text, the strict
 * one throws. The last two tests turn to the real device tables and their bindings.
 */
#include "server/BoundParameterStore.h"

#include "helpers/BoundDeviceValues.h"
#include "server/DeviceBindings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>

namespace kv::appkit {
namespace {

// The widths are chosen to need padding: with 4-byte floats, "Byte" ends at offset 1 but "Float"
// cannot start before 4, and "Tag" ends at 17 at the earliest, so "Words" cannot start before 20.
constexpr std::array<ParameterWidth, 4> kTable{
    {{"Byte", 1}, {"Float", 4}, {"Tag", 9}, {"Words", 22}}};

TEST(BoundParameterStoreTest, VariablesAreZeroAlignedAndApart) {
    BoundParameterStore store(kTable);
    const auto bindings = store.Bindings();
    ASSERT_EQ(bindings.size(), kTable.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        SCOPED_TRACE(bindings[i].name);
        EXPECT_EQ(bindings[i].size, kTable[i].width);
        // Each variable is held to float alignment whatever its width, including the one-byte and
        // nine-byte ones.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bindings[i].address) % alignof(float), 0U);
        const auto* bytes = static_cast<const unsigned char*>(bindings[i].address);
        for (std::size_t b = 0; b < bindings[i].size; ++b) {
            EXPECT_EQ(bytes[b], 0);
        }
        // Starting at or after the end of the one before proves both that the variables keep the
        // table's order and that none overlap; gaps for padding are allowed.
        if (i > 0) {
            EXPECT_GE(static_cast<const char*>(bindings[i].address),
                      static_cast<const char*>(bindings[i - 1].address) + bindings[i - 1].size);
        }
    }
}

TEST(BoundParameterStoreTest, EachNameFindsItsOwnVariableWhereverItsTextLives) {
    BoundParameterStore store(kTable);
    const auto bindings = store.Bindings();
    ASSERT_EQ(bindings.size(), kTable.size());
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        // A name made at run time, not the table's own literal, as a page may pass one.
        const std::string name(kTable[i].name);
        SCOPED_TRACE(name);
        // Comparing with the binding's address shows that the lookup by name and the list handed
        // to the server lead to the same bytes.
        EXPECT_EQ(store.Address(name), bindings[i].address);
        EXPECT_EQ(store.Width(name), kTable[i].width);
    }
    EXPECT_EQ(store.Width("Missing"), 0U);
    EXPECT_EQ(store.Address("Floa"), nullptr) << "a name's start is not the name";
}

TEST(BoundParameterStoreTest, ValuesAndTextsReadWhatTheServerWrote) {
    BoundParameterStore store(kTable);
    const float pos = 42.5f;
    std::memcpy(store.Address("Float"), &pos, sizeof pos);
    // Copies eight bytes: six characters, a zero and an "X". The text has to end at the zero, so
    // the "X" must not show up below.
    std::memcpy(store.Address("Tag"), "PV-101\0X", 8);
    *static_cast<unsigned char*>(store.Address("Byte")) = 0xCD;

    EXPECT_FLOAT_EQ(store.Value<float>("Float"), 42.5f);
    EXPECT_EQ(store.Value<std::uint8_t>("Byte"), 0xCD);
    EXPECT_EQ(store.Text("Tag"), "PV-101");
    EXPECT_EQ(store.Value<std::uint32_t>("Byte"), 0U) << "narrower than the type asked";
    EXPECT_EQ(store.Value<float>("Missing"), 0.0f);
    EXPECT_EQ(store.Address("Missing"), nullptr);

    store.Clear();
    EXPECT_EQ(store.Value<float>("Float"), 0.0f);
    EXPECT_EQ(store.Text("Tag"), "");
}

TEST(BoundParameterStoreTest, StrictAccessWritesAndReadsTheVariableAndRefusesAnUnknownName) {
    BoundParameterStore store(kTable);
    store.Set("Float", 12.25f);
    // The type is spelled out because the literal alone would make T an int, which is wider than
    // this one-byte variable.
    store.Set<std::uint8_t>("Byte", 0x7E);
    EXPECT_EQ(store.Bytes("Float"), store.Address("Float"));
    EXPECT_FLOAT_EQ(store.Value<float>("Float"), 12.25f);
    EXPECT_FLOAT_EQ(store.Get<float>("Float"), 12.25f);
    EXPECT_EQ(store.Get<std::uint8_t>("Byte"), 0x7E);
    // Value and Address answered the same unknown name with zero and null; Bytes, Get and Set must
    // throw instead.
    EXPECT_THROW((void)store.Bytes("Missing"), std::logic_error);
    EXPECT_THROW((void)store.Get<float>("Missing"), std::logic_error);
    EXPECT_THROW(store.Set("Missing", 1.0f), std::logic_error);
    EXPECT_FLOAT_EQ(store.Get<float>("Float"), 12.25f) << "a refused write changes nothing";
}

TEST(BoundParameterStoreTest, AFullTagStopsAtItsWidth) {
    BoundParameterStore store(kTable);
    std::memset(store.Address("Tag"), 'A', 9);  // no terminator in the variable
    EXPECT_EQ(store.Text("Tag"), std::string(9, 'A'));
}

// Only the padding at the end goes: blanks inside the text and in front of it stay.
TEST(BoundParameterStoreTest, ATrimmedTextLosesTheBlanksAtItsEnd) {
    struct Case {
        const char* name;
        const char* stored;
        const char* trimmed;
    };
    const Case cases[] = {{"padded", "FV-101  ", "FV-101"},
                          {"inner blank", "FV 10   ", "FV 10"},
                          {"leading blank", " FV-1", " FV-1"},
                          {"all blanks", "        ", ""},
                          {"unpadded", "FV-1", "FV-1"}};
    BoundParameterStore store(kTable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by the cases, so the old text is wiped first. The longest case has
        // eight characters, which leaves the ninth byte zero to end the text.
        std::memset(store.Address("Tag"), 0, 9);
        std::memcpy(store.Address("Tag"), c.stored, std::strlen(c.stored));
        EXPECT_EQ(store.TrimmedText("Tag"), c.trimmed);
    }
    EXPECT_EQ(store.TrimmedText("Missing"), "");
}

TEST(BoundParameterStoreTest, TheDeviceTablesHaveDistinctNames) {
    for (const auto table : {Device202Parameters(), MuxRecordOwnParameters()}) {
        std::set<std::string_view> names;
        for (const ParameterWidth& entry : table) {
            // insert reports false for a name already in the set, so a duplicate fails here.
            // Variables are looked up by name, and a repeated one would be ambiguous.
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
            EXPECT_GT(entry.width, 0U) << entry.name;
        }
    }
    EXPECT_EQ(Device202Parameters().size(), 313U);
}

TEST(BoundParameterStoreTest, TheFrameworkValuesTakeTheirNamesInTheDeviceBindings) {
    BoundParameterStore store(Device202Parameters());
    kv::devframework::BoundDeviceValues values;
    const auto bindings = Device202Bindings(values, store);
    ASSERT_EQ(bindings.size(), 313U);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const std::string_view name = bindings[i].name;
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(name, Device202Parameters()[i].name);
        EXPECT_EQ(bindings[i].size, Device202Parameters()[i].width);
        // These eight are bound to members of the framework's values instead of the store, while
        // keeping their place and width in the table.
        const bool framework = name == "HWRev" || name == "DeviceID" || name == "AssyNumber" ||
                               name == "PosSetpoint" || name == "SigSetpoint" ||
                               name == "DeadZone" || name == "Damping" || name == "Custom";
        // Checks both directions at once: a framework name must not point into the store, and
        // every other name must point to its own variable there.
        EXPECT_EQ(bindings[i].address == store.Address(name), !framework);
    }
    // The loop only shows that framework names point outside the store; this checks for one of
    // them, "HWRev" at index 8, that the address is the right member.
    EXPECT_EQ(bindings[8].address, &values.HWRev);
}

}  // namespace
}  // namespace kv::appkit
