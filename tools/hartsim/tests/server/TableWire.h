#pragma once
// A table parameter's value in its two forms, for the table-driven models' tests through the real
// server: the wire form the device sees (big-endian, packed text) and the program's variable the
// server reads and writes (host order, NUL-terminated text), with pattern values that cannot
// pass as zeros meeting zeros.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TableDevice.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/platform/HResult.h"

namespace kv::hartio::test::table_wire {

using Wire = std::vector<std::uint8_t>;

// A pattern value of a parameter in wire form: packable letters for texts, plain floats for
// floats, distinct bytes otherwise.
inline Wire Pattern(const std::string& name, std::uint8_t code, std::size_t size) {
    const std::size_t seed = std::hash<std::string>{}(name);
    if (code >= 200) {
        std::string text;
        for (std::size_t i = 0; i < static_cast<std::size_t>(code - 200); ++i) {
            text += static_cast<char>('A' + (seed + i) % 26);
        }
        return kv::hartsim::PackAscii(text, text.size());
    }
    if (code == 4) {
        const auto bits = std::bit_cast<std::uint32_t>(12.5F + static_cast<float>(seed % 100));
        return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    }
    Wire wire(size);
    for (std::size_t i = 0; i < size; ++i) {
        wire[i] = static_cast<std::uint8_t>(seed + 7 * i + 1);
    }
    return wire;
}

// The program's variable for a parameter of type `code` (its memory as the server sees it).
inline std::size_t BoundSize(std::uint8_t code, std::size_t wireSize) {
    if (code >= 200) {
        return code - 200 + 1;
    }
    if (code >= 150) {
        return wireSize;
    }
    if (code >= 100) {
        return wireSize;
    }
    switch (code & 7) {
        case 1:
            return 1;
        case 2:
            return 2;
        default:
            return 4;
    }
}

inline std::uint32_t BigEndian(const Wire& wire) {
    std::uint32_t v = 0;
    for (const std::uint8_t b : wire) {
        v = v << 8 | b;
    }
    return v;
}

inline Wire ToBig(std::uint32_t v, std::size_t size) {
    Wire wire(size);
    for (std::size_t i = size; i-- > 0;) {
        wire[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
    return wire;
}

// Wire form -> the program's variable.
inline std::vector<std::uint8_t> ToBound(std::uint8_t code, const Wire& wire) {
    std::vector<std::uint8_t> bound(BoundSize(code, wire.size()), 0);
    if (code >= 200) {
        const std::string text = kv::hartsim::UnpackAscii(wire);
        std::memcpy(bound.data(), text.data(), text.size());
    } else if (code >= 150) {
        for (std::size_t i = 0; i + 1 < wire.size(); i += 2) {
            const auto w = static_cast<std::uint16_t>(wire[i] << 8 | wire[i + 1]);
            std::memcpy(bound.data() + i, &w, 2);
        }
    } else if (code >= 100) {
        bound = wire;
    } else if (bound.size() == 1) {
        bound[0] = wire.at(0);
    } else if (bound.size() == 2) {
        const auto w = static_cast<std::uint16_t>(BigEndian(wire));
        std::memcpy(bound.data(), &w, 2);
    } else {
        const std::uint32_t v = BigEndian(wire);
        std::memcpy(bound.data(), &v, 4);
    }
    return bound;
}

// The program's variable -> wire form of `size` bytes.
inline Wire ToWire(std::uint8_t code, const std::vector<std::uint8_t>& bound, std::size_t size) {
    if (code >= 200) {
        const std::string text(reinterpret_cast<const char*>(bound.data()));
        return kv::hartsim::PackAscii(text, code - 200);
    }
    if (code >= 150) {
        Wire wire;
        for (std::size_t i = 0; i + 1 < bound.size(); i += 2) {
            std::uint16_t w = 0;
            std::memcpy(&w, bound.data() + i, 2);
            wire.push_back(static_cast<std::uint8_t>(w >> 8));
            wire.push_back(static_cast<std::uint8_t>(w));
        }
        return wire;
    }
    if (code >= 100) {
        return bound;
    }
    if (bound.size() == 1) {
        return {bound[0]};
    }
    if (bound.size() == 2) {
        std::uint16_t w = 0;
        std::memcpy(&w, bound.data(), 2);
        return ToBig(w, size);
    }
    std::uint32_t v = 0;
    std::memcpy(&v, bound.data(), 4);
    return ToBig(v, size);
}

// Request values that must be particular for a command to be carried out, by command and name.
using Overrides = std::map<std::pair<int, std::string>, Wire>;

// Runs `row` through `server` (HartCmd) with its request values bound in `bound` (patterns, or
// the overrides) and pattern reply values stored in the device through `edit` (which runs its
// argument on the device's table while the line holds still), and expects each value to arrive
// as it left: the request as the table unpacked it, the reply as the server unpacked it.
template <typename Server, typename Edit>
void ExpectRowRoundTrip(Server& server, Edit edit, const kv::hartsim::table::Row& row,
                        const Overrides& overrides,
                        std::map<std::string, std::vector<std::uint8_t>>& bound) {
    using kv::hartsim::table::TableDevice;
    std::map<std::string, Wire> sent;
    std::map<std::string, Wire> stored;
    edit([&](TableDevice& table) {
        for (const std::string_view n : row.request) {
            if (n.empty()) {
                break;
            }
            const std::string name(n);
            const std::uint8_t code = table.TypeOf(name);
            const auto it = overrides.find({row.number, name});
            sent[name] = it != overrides.end() ? it->second
                                               : Pattern(name, code, table.Bytes(name).size());
            bound[name] = ToBound(code, sent[name]);
        }
        // Stored reply values get patterns too, so that a reply the server reads short or
        // shifted cannot pass as zeros meeting zeros.
        for (const std::string_view n : row.reply) {
            if (n.empty()) {
                break;
            }
            const std::string name(n);
            const std::uint8_t code = table.TypeOf(name);
            if (!bound.contains(name)) {
                bound[name].assign(BoundSize(code, table.Bytes(name).size()), 0);
                stored[name] = Pattern(name + "#reply", code, table.Bytes(name).size());
                table.SetBytes(name, stored[name]);
            }
        }
    });
    for (auto& [name, bytes] : bound) {
        ASSERT_EQ(server.SetParamAddress(name, bytes.data(), bytes.size()), S_OK) << name;
    }

    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(server.HartCmd(row.number, &block), S_OK);
    ASSERT_EQ(block.m_Status, 1);
    ASSERT_EQ((block.m_RspWord >> 8) & 0xFF, 0) << "response code";

    edit([&](TableDevice& table) {
        const auto& request = table.LastRequest();
        const auto& reply = table.LastReply();
        for (const auto& [name, wire] : sent) {
            SCOPED_TRACE("request " + name);
            ASSERT_TRUE(request.contains(name));
            EXPECT_EQ(request.at(name), wire);
        }
        for (const std::string_view n : row.reply) {
            if (n.empty()) {
                break;
            }
            const std::string name(n);
            SCOPED_TRACE("reply " + name);
            ASSERT_TRUE(reply.contains(name));
            EXPECT_EQ(ToWire(table.TypeOf(name), bound[name], reply.at(name).size()),
                      reply.at(name));
        }
    });
}

}  // namespace kv::hartio::test::table_wire
