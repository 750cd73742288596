/*
 * Checks a stream that unscrambles a definition file while it is read and keeps a sum over it.
 * ContainerOf scrambles a plain document, and the tests read it back until a call delivers zero
 * bytes. Only after that do they ask whether the sum was valid.
 */
#include "definitions/CStream2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "KvxWriter.h"

namespace {

std::string ContainerOf(const std::string& document) {
    const std::vector<std::uint8_t> bytes = kv::hartcmds::ScrambleDefinition(document);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CStream2Test, NullArgumentsAndUnattachedStream) {
    CStream2 stream;
    char buffer[4];
    // The start value 7 makes the later check for 0 meaningful: the unattached read has to clear
    // it even though it fails.
    std::uint32_t got = 7;
    EXPECT_EQ(stream.Read(nullptr, 4, &got), E_POINTER);
    EXPECT_EQ(stream.Read(buffer, 4, nullptr), E_POINTER);
    EXPECT_EQ(stream.Read(buffer, 4, &got), E_UNEXPECTED);
    EXPECT_EQ(got, 0u);
}

TEST(CStream2Test, ReadsInPiecesUnscramblesAndChecksTheSum) {
    const std::string document = "<HART Title=\"\xE9t\xE9\"/>";
    std::istringstream file(ContainerOf(document));
    CStream2 stream;
    stream.Attach(file);
    std::string read;
    // Five bytes are less than the document, so the unscrambling has to carry on correctly across
    // several calls.
    char buffer[5];
    std::uint32_t got = 0;
    do {
        ASSERT_EQ(stream.Read(buffer, sizeof buffer, &got), S_OK);
        ASSERT_LE(got, sizeof buffer);
        read.append(buffer, got);
    } while (got != 0);
    EXPECT_EQ(read, document);
    EXPECT_TRUE(stream.IsSumValid());
}

TEST(CStream2Test, ChangedByteOrShortFileFailsTheSum) {
    const std::vector<std::string> containers = {
        [] {
            std::string bytes = ContainerOf("<HART/>");
            bytes[6] = static_cast<char>(bytes[6] ^ 0x02);
            return bytes;
        }(),
        ContainerOf("<HART/>").substr(0, 9),
        std::string("\x01\x02", 2),
    };
    for (std::size_t i = 0; i < containers.size(); ++i) {
        SCOPED_TRACE(i);
        std::istringstream file(containers[i]);
        CStream2 stream;
        stream.Attach(file);
        char buffer[64];
        std::uint32_t got = 0;
        do {
            // Damaged input still reads with S_OK; the damage shows only in IsSumValid(), so a
            // caller has to ask for it after the last read.
            ASSERT_EQ(stream.Read(buffer, sizeof buffer, &got), S_OK);
        } while (got != 0);
        EXPECT_FALSE(stream.IsSumValid());
    }
}

}  // namespace
