#include "variables/VariableArena.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KV_ARENA_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define KV_ARENA_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define KV_ARENA_POISON(address, bytes) ((void)(address), (void)(bytes))
#define KV_ARENA_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace kv::hartcmds {

namespace {
namespace arena {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

constexpr std::size_t RoundUp(std::size_t bytes) {
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

struct Block {
    // The objects placed in the block, and one while a scope still fills it.
    std::atomic<std::size_t> holders{1};
};

// In front of every object: its block (null for one from the heap) and its rounded size.
struct Prefix {
    Block* block;
    std::size_t bytes;
};

constexpr std::size_t kBlockHeader = RoundUp(sizeof(Block));
constexpr std::size_t kPrefix = RoundUp(sizeof(Prefix));
static_assert(VariableArena::kLargestPlaced + kPrefix <= VariableArena::kBlockBytes - kBlockHeader);

// The scope state of a thread: trivially destructible, as a scope never outlives its thread.
struct ThreadState {
    int depth = 0;
    Block* current = nullptr;
    std::size_t used = 0;  // bytes of current in use, its header included
};

thread_local ThreadState t_state;

std::atomic<std::size_t> g_liveBlocks{0};

std::byte* Bytes(Block* block) {
    return reinterpret_cast<std::byte*>(block);
}

// Blocks given back and kept for the next load: returning them to the heap would let it shrink
// and grow again, page faults and all, with every load.
class SpareBlocks {
public:
    // Null when none is kept.
    void* Take() {
        const std::lock_guard lock(m_mutex);
        return m_count == 0 ? nullptr : m_blocks[--m_count];
    }
    std::size_t Count() {
        const std::lock_guard lock(m_mutex);
        return m_count;
    }
    // False when enough are kept already.
    bool Keep(void* memory) {
        const std::lock_guard lock(m_mutex);
        if (m_count == m_blocks.size()) {
            return false;
        }
        m_blocks[m_count++] = memory;
        return true;
    }

private:
    std::mutex m_mutex;
    std::array<void*, VariableArena::kSpareBlocks> m_blocks{};  // guarded by m_mutex
    std::size_t m_count = 0;                                    // guarded by m_mutex
};

SpareBlocks& Spares() {
    // Never destroyed: objects of static variables may still be deleted while the process ends.
    static auto* spares = new SpareBlocks;
    return *spares;
}

void Release(Block* block) noexcept {
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    block->~Block();
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    // A kept block stays poisoned whole until it is taken again.
    KV_ARENA_POISON(block, VariableArena::kBlockBytes);
    if (!Spares().Keep(block)) {
        KV_ARENA_UNPOISON(block, VariableArena::kBlockBytes);
        ::operator delete(static_cast<void*>(block));
    }
}

// A block becomes the thread's current one; the previous one loses the scope's hold.
void StartBlock(ThreadState& state) {
    void* memory = Spares().Take();
    if (memory == nullptr) {
        memory = ::operator new(VariableArena::kBlockBytes);
        KV_ARENA_POISON(memory, VariableArena::kBlockBytes);
    }
    KV_ARENA_UNPOISON(memory, kBlockHeader);
    auto* block = new (memory) Block;
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    if (state.current != nullptr) {
        Release(state.current);
    }
    state.current = block;
    state.used = kBlockHeader;
}

void* Place(std::byte* raw, Block* block, std::size_t bytes) {
    KV_ARENA_UNPOISON(raw, kPrefix + bytes);
    new (raw) Prefix{block, bytes};
    return raw + kPrefix;
}

}  // namespace arena
}  // namespace

VariableArena::Scope::Scope() {
    ++arena::t_state.depth;
}

VariableArena::Scope::~Scope() {
    arena::ThreadState& state = arena::t_state;
    if (--state.depth == 0 && state.current != nullptr) {
        arena::Release(state.current);
        state.current = nullptr;
        state.used = 0;
    }
}

// The scopes are set aside; the block being filled stays the thread's.
VariableArena::HeapOnly::HeapOnly() : m_depth(arena::t_state.depth) {
    arena::t_state.depth = 0;
}

VariableArena::HeapOnly::~HeapOnly() {
    arena::t_state.depth = m_depth;
}

void* VariableArena::Allocate(std::size_t size) {
    const std::size_t bytes = arena::RoundUp(size);
    arena::ThreadState& state = arena::t_state;
    if (state.depth == 0 || size > kLargestPlaced) {
        return arena::Place(static_cast<std::byte*>(::operator new(arena::kPrefix + bytes)),
                            nullptr, bytes);
    }
    if (state.current == nullptr || state.used + arena::kPrefix + bytes > kBlockBytes) {
        arena::StartBlock(state);
    }
    std::byte* raw = arena::Bytes(state.current) + state.used;
    state.used += arena::kPrefix + bytes;
    state.current->holders.fetch_add(1, std::memory_order_relaxed);
    return arena::Place(raw, state.current, bytes);
}

void VariableArena::Free(void* object) noexcept {
    if (object == nullptr) {
        return;
    }
    std::byte* raw = static_cast<std::byte*>(object) - arena::kPrefix;
    const arena::Prefix prefix = *std::launder(reinterpret_cast<arena::Prefix*>(raw));
    if (prefix.block == nullptr) {
        ::operator delete(static_cast<void*>(raw));
        return;
    }
    KV_ARENA_POISON(raw, arena::kPrefix + prefix.bytes);
    arena::Release(prefix.block);
}

std::size_t VariableArena::LiveBlocks() noexcept {
    return arena::g_liveBlocks.load(std::memory_order_relaxed);
}

std::size_t VariableArena::SpareBlockCount() {
    return arena::Spares().Count();
}

}  // namespace kv::hartcmds
