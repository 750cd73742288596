#include "hart/NoWaitBlock.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "kv/platform/Clock.h"

namespace kv::appkit {

namespace {
constexpr int kConnectionOpc = 1;
constexpr int kConnectionMux = 2;
constexpr int kLostLimitOpc = 7;
constexpr int kLostLimitMux = 5;
constexpr int kLostLimitOther = 3;
// The response word of a request that has no reply yet.
constexpr std::int32_t kNoReplyWord = -32768;
// Published while the exchange goes on (the rest of the reply is still read).
constexpr std::int32_t kBlockChecksumError = -1;
}  // namespace

int LostDeviceLimit(int connectionState) {
    return connectionState == kConnectionOpc   ? kLostLimitOpc
           : connectionState == kConnectionMux ? kLostLimitMux
                                               : kLostLimitOther;
}

std::int32_t StatusOf(CmdCtrlBlock& block) {
    return std::atomic_ref<std::int32_t>(block.m_Status).load(std::memory_order_acquire);
}

namespace {

std::mutex g_parkedMutex;  // guards g_parked
std::vector<std::unique_ptr<CmdCtrlBlock>> g_parked;

}  // namespace

// A checksum error is published while the exchange still runs. A block at 0 is under way while it
// holds the no-reply mark; an answer without outcome (a busy device) ends the exchange by
// replacing the mark, and a block never handed to the server never had it.
bool ExchangeEnded(CmdCtrlBlock& block) {
    const std::int32_t status = StatusOf(block);
    if (status == kBlockPending) {
        return !NoReplyYet(block);
    }
    return status != kBlockChecksumError;
}

void ParkBlock(std::unique_ptr<CmdCtrlBlock> block) {
    const std::lock_guard lock(g_parkedMutex);
    std::erase_if(g_parked, [](const std::unique_ptr<CmdCtrlBlock>& parked) {
        return ExchangeEnded(*parked);
    });
    g_parked.push_back(std::move(block));
}

std::size_t ParkedBlockCount() {
    const std::lock_guard lock(g_parkedMutex);
    return g_parked.size();
}

NoWaitBlock::NoWaitBlock(std::int32_t wait, std::int32_t showErrors)
    : m_block(std::make_unique<CmdCtrlBlock>(wait, showErrors)),
      m_wait(wait),
      m_showErrors(showErrors) {}

NoWaitBlock::~NoWaitBlock() {
    if (!ExchangeEnded(*m_block)) {
        ParkBlock(std::move(m_block));
    }
}

bool NoWaitBlock::UnderWay() {
    return !ExchangeEnded(*m_block);
}

void NoWaitBlock::ParkIfUnderWay() {
    if (UnderWay()) {
        ParkBlock(std::move(m_block));
        m_block = std::make_unique<CmdCtrlBlock>(m_wait, m_showErrors);
    }
}

void NoWaitBlock::SetStatus(std::int32_t status) {
    ParkIfUnderWay();
    std::atomic_ref<std::int32_t>(m_block->m_Status).store(status, std::memory_order_release);
}

CmdCtrlBlock& NoWaitBlock::ForRequest() {
    ParkIfUnderWay();
    *m_block = CmdCtrlBlock(m_wait, m_showErrors);
    m_sent = true;
    m_sentTick = kv::platform::GetTickCount();
    return *m_block;
}

std::int32_t NoWaitBlock::StatusAfter(std::chrono::milliseconds period) {
    const std::int32_t status = Status();
    if (status != kBlockPending || !m_sent ||
        kv::platform::GetTickCount() - m_sentTick < static_cast<std::uint32_t>(period.count())) {
        return status;
    }
    return NoReplyYet(*m_block) ? kBlockNoReply : kBlockNoOutcome;
}

bool NoReplyYet(CmdCtrlBlock& block) {
    return std::atomic_ref<std::int32_t>(block.m_RspWord).load(std::memory_order_acquire) ==
           kNoReplyWord;
}

std::unique_ptr<CmdCtrlBlock> NewBackgroundBlock() {
    auto block = std::make_unique<CmdCtrlBlock>(0, 0);
    block->m_Status = kBlockServerBusy;
    return block;
}

void PollTimeouts::SetLimitFor(int connectionState) {
    m_limit = LostDeviceLimit(connectionState);
}

bool PollTimeouts::Count(std::int32_t status) {
    if (status == kBlockNoReply) {
        return ++m_count > m_limit;
    }
    if (status != kBlockServerBusy && status != kBlockPending) {
        m_count = 0;
    }
    return false;
}

}  // namespace kv::appkit
