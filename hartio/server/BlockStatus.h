#pragma once
// The status of a request block that the IO thread finishes while its caller may look at it: a
// request handed over without waiting (m_Wait 0) is polled by its caller. The block is the
// caller's plain struct (its layout is shared), so its status field is reached atomically here.

#include <cstdint>

class CmdCtrlBlock;

namespace kv::hartio {

// The statuses the server leaves in a request block (m_Status).
inline constexpr std::int32_t kStatusPending = 0;  // not finished, or the device is busy
inline constexpr std::int32_t kStatusAnswered = 1;
inline constexpr std::int32_t kStatusChecksum = -1;
inline constexpr std::int32_t kStatusBusy = -1;
inline constexpr std::int32_t kStatusNoLock = -2;
inline constexpr std::int32_t kStatusNoReply = -3;
inline constexpr std::int32_t kStatusFrameError = -4;

// Sets m_Status after all else the exchange stored (the response word, the bound variables).
void PublishStatus(CmdCtrlBlock& block, std::int32_t status);
// Ends an exchange with its response word and status. Until both are stored the block reads as
// still under way (-1, as while a checksum error is being read past), so a caller who takes a
// finished block back (frees it, or reuses it) never meets a later store of this exchange.
void PublishOutcome(CmdCtrlBlock& block, std::int32_t rspWord, std::int32_t status);
// Ends an exchange whose reply brought no outcome (a busy device): m_Status stays 0 and the
// response word replaces the no-reply mark last, so that a caller who sees the mark gone knows
// the IO thread is done with the block.
void PublishNoOutcome(CmdCtrlBlock& block, std::int32_t rspWord);
// Reads m_Status; once it is no longer 0, all that the exchange stored before it is visible.
std::int32_t PolledStatus(const CmdCtrlBlock& block);

}  // namespace kv::hartio
