#pragma once
// Builds the request of a table-driven command from the caller's bound variables, and unpacks
// its reply into them. The command word is the command number; a word of 256 or more is a block
// command (128 read, 129 write, in its low byte) served from the parameter table with the block
// parameter number of the device's tables.
//
// PackData runs on the caller's thread; UnpackData on the IO thread, writing into the caller's
// memory while the caller waits. Neither keeps state between calls.

#include <functional>
#include <span>
#include <string_view>

namespace kv::hartio {

class DeviceTables;
class FrameBuilder;
class ReplyReader;

// Bit 8 of a command word marks a block command.
inline constexpr int kBlockCommandFlag = 0x100;

// The result numbers are those the request path reports.
enum class PackResult : int {
    Built = 1,
    // Command undefined, a name the address table lacks, or a type that cannot be sent.
    NotPackable = 0,
    // A request parameter has no bound variable.
    Unbound = -1,
};

enum class UnpackResult : int {
    Done = 1,
    // Stopped at a response name the address table lacks; what came before it is stored.
    UnknownName = -1,
    // Command undefined or a type that cannot be read.
    Failed = 0,
};

class TablePacker {
public:
    using Log = std::function<void(std::string_view)>;

    TablePacker(const DeviceTables& tables, Log log) : m_tables(tables), m_log(std::move(log)) {}

    [[nodiscard]] PackResult PackData(int commandWord, FrameBuilder& frame) const;
    // The reply's data after the two status bytes; the response code was checked already.
    [[nodiscard]] UnpackResult UnpackData(int commandWord, ReplyReader& reply) const;

private:
    // A block read fails on any value it cannot store; a command reply drops the values of
    // unbound names and stops at a name the address table lacks.
    enum class Strictness { Command, Block };

    PackResult PackBlock(int commandWord, FrameBuilder& frame) const;
    UnpackResult UnpackBlock(int commandWord, ReplyReader& reply) const;
    UnpackResult ReadAll(std::span<const std::string_view> names, Strictness strictness,
                         int command, ReplyReader& reply) const;
    void LogLine(std::string_view text) const;

    const DeviceTables& m_tables;
    Log m_log;
};

}  // namespace kv::hartio
