/*
 * Checks how a numeric parameter type code is decoded and which byte sizes follow from it. Each
 * row goes through the decoder and three size functions: storage in memory, bytes on the wire and
 * bytes in a block read. StorageSize and BlockReadSize take the raw code, while WireSize takes the
 * decoded type.
 */
#include "tables/ParamType.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kv::hartio::test {
namespace param_type_test {

struct TypeCase {
    int code;
    ParamKind kind;
    bool isUnsigned;
    std::size_t storage;
    // Empty means there is no fixed wire size, as for packets and invalid codes; this differs from
    // 0, which zero-length text has.
    std::optional<std::size_t> wire;
    std::size_t blockRead;
};

// Adding 8 to codes 1 to 5 gives the unsigned forms. A 24-bit integer is stored in 4 bytes but
// travels in 3. Text codes are 200 plus the length: 208 is 8 characters, stored in 9 bytes with
// the end, packed into 6 on the wire and counted as 8 in a block read.
const std::vector<TypeCase> kCases = {
    {1, ParamKind::Int8, false, 1, 1, 1},
    {2, ParamKind::Int16, false, 2, 2, 2},
    {3, ParamKind::Int24, false, 4, 3, 3},
    {4, ParamKind::Float, false, 4, 4, 4},
    {5, ParamKind::Int32, false, 4, 4, 4},
    {9, ParamKind::Int8, true, 1, 1, 1},
    {10, ParamKind::Int16, true, 2, 2, 2},
    {11, ParamKind::Int24, true, 4, 3, 3},
    {12, ParamKind::Float, true, 4, 4, 4},
    {13, ParamKind::Int32, true, 4, 4, 4},
    {17, ParamKind::Packet, false, 256, std::nullopt, 0},
    {103, ParamKind::Bytes, false, 3, 3, 3},
    {116, ParamKind::Bytes, false, 16, 16, 16},
    {158, ParamKind::Int16Array, false, 16, 16, 16},
    {200, ParamKind::Text, false, 1, 0, 0},
    {208, ParamKind::Text, false, 9, 6, 8},
    {232, ParamKind::Text, false, 33, 24, 32},
    // Only the low byte of a code counts.
    {0x101, ParamKind::Int8, false, 1, 1, 1},
    {0, ParamKind::Invalid, false, 0, std::nullopt, 0},
    {6, ParamKind::Invalid, false, 0, std::nullopt, 0},
    {8, ParamKind::Invalid, true, 0, std::nullopt, 0},
    {14, ParamKind::Invalid, true, 0, std::nullopt, 0},
    {16, ParamKind::Invalid, false, 0, std::nullopt, 0},
    {50, ParamKind::Invalid, false, 0, std::nullopt, 0},
    {99, ParamKind::Invalid, false, 0, std::nullopt, 0},
};

TEST(ParamType, EveryCodeKindAndSizes) {
    for (const TypeCase& c : kCases) {
        SCOPED_TRACE(c.code);
        const ParamType type = DecodeParamType(c.code);
        EXPECT_EQ(type.kind, c.kind);
        // For an invalid kind the sign flag carries no meaning, so the value in those rows is not
        // compared.
        if (type.kind != ParamKind::Invalid) {
            EXPECT_EQ(type.isUnsigned, c.isUnsigned);
        }
        EXPECT_EQ(StorageSize(c.code), c.storage);
        EXPECT_EQ(WireSize(type), c.wire);
        EXPECT_EQ(BlockReadSize(c.code), c.blockRead);
    }
}

}  // namespace param_type_test
}  // namespace kv::hartio::test
