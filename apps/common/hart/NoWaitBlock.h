#pragma once
// A request block of a no-wait HART command: the server returns from HartCmd at once and its IO
// thread fills the block's status and response word later. The UI thread reads the status with
// StatusOf; a block whose request may still be written must outlive its owner (ParkBlock).

#include <chrono>
#include <cstdint>
#include <memory>

#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::appkit {

// Statuses the server leaves in a request block.
inline constexpr std::int32_t kBlockPending = 0;
inline constexpr std::int32_t kBlockAnswered = 1;
inline constexpr std::int32_t kBlockServerBusy = -2;
inline constexpr std::int32_t kBlockNoReply = -3;
// A reply came but brought no outcome (a busy device, a failed response code).
inline constexpr std::int32_t kBlockNoOutcome = -6;

// How many time-outs in a row of a monitor's no-wait reads are tolerated before the device
// counts as lost: 7 through OPC (connection state 1), 5 through a multiplexer (2), else 3.
int LostDeviceLimit(int connectionState);

// A request block's status as the IO thread publishes it (0 while the request is pending).
std::int32_t StatusOf(CmdCtrlBlock& block);
// The IO thread writes a block only during its own exchange, which ends with the block's final
// status: true once that exchange has ended (or the block was never sent), so its outcome is all
// there and the IO thread writes it no more.
bool ExchangeEnded(CmdCtrlBlock& block);
// Keeps a block the IO thread may still finish after its owner went, instead of freeing it under
// the IO thread; each park frees the parked blocks whose exchange has ended.
void ParkBlock(std::unique_ptr<CmdCtrlBlock> block);
// The blocks parked now.
std::size_t ParkedBlockCount();

// One block kept for an owner's no-wait reads: when a new request is due while the last one is
// still under way, the old block is parked and a fresh one takes its place.
class NoWaitBlock {
public:
    // `wait` and `showErrors` are the flags of every request sent with the block.
    NoWaitBlock(std::int32_t wait, std::int32_t showErrors);
    ~NoWaitBlock();
    NoWaitBlock(const NoWaitBlock&) = delete;
    NoWaitBlock& operator=(const NoWaitBlock&) = delete;

    std::int32_t Status() { return StatusOf(*m_block); }
    // Set by the owner between requests (e.g. to mark a read as not yet usable).
    void SetStatus(std::int32_t status);
    // The response word; only meaningful once the status has left 0.
    std::int32_t RspWord() const { return m_block->m_RspWord; }
    // The last request's exchange has not ended on the IO thread yet (queued, on the line, or
    // awaiting the rest of its reply).
    bool UnderWay();
    // The block for the next request, with the outcome of the last one cleared; the request
    // counts as sent now. The block of an exchange that has ended is used again.
    CmdCtrlBlock& ForRequest();
    // The status as a periodic read takes it. The server leaves 0 in a block while its request
    // is under way and also after an answer that brought no outcome (a busy device), so a reader
    // waiting for the block to leave 0 would wait for ever: a request still at 0 `period` after
    // it was sent counts as ended, as a time-out (-3) while no reply came at all (a line that is
    // gone looks like this), else as kBlockNoOutcome.
    std::int32_t StatusAfter(std::chrono::milliseconds period);

private:
    // A block the IO thread may still write is parked and a fresh one takes its place; one
    // whose exchange has ended (also one answered busy, which the server leaves at 0) is kept.
    void ParkIfUnderWay();

    std::unique_ptr<CmdCtrlBlock> m_block;
    std::int32_t m_wait;
    std::int32_t m_showErrors;
    bool m_sent = false;
    std::uint32_t m_sentTick = 0;  // the platform's tick count when the last request went out
};

// The server marks a request without any reply yet (queued, refused or waiting); a busy
// device's answer replaces the mark.
bool NoReplyYet(CmdCtrlBlock& block);
// A block of a page's background reads: wait flag 0, no server message boxes, status -2
// (nothing asked yet).
std::unique_ptr<CmdCtrlBlock> NewBackgroundBlock();

// The time-out count of a Monitor's no-wait reads: every look at a block holding -3 counts one
// (so a time-out not yet replaced by a new request counts again), -2 and 0 leave the count, any
// other status clears it.
class PollTimeouts {
public:
    // The limit by the connection state (LostDeviceLimit).
    void SetLimitFor(int connectionState);
    // Counts `status`; true when it was a time-out that took the count above the limit.
    bool Count(std::int32_t status);
    int Timeouts() const { return m_count; }
    // A lost device was found again: the count starts over.
    void Reset() { m_count = 0; }
    int Limit() const { return m_limit; }

private:
    int m_count = 0;
    int m_limit = 3;
};

}  // namespace kv::appkit
