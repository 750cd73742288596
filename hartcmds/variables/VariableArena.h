#pragma once
// Blocks of memory that the variables and value storages made during a definition load share.
// A load makes hundreds of variables, each with its storage, one after another, and the map
// frees them together; one heap allocation apiece cost a quarter of the load and its end.
//
// While a VariableArena::Scope is open on a thread, the variables and storages made on that
// thread are placed one after another in blocks of kBlockBytes; outside any scope they come
// from the heap as before. Each object carries its block in front of it, so it is deleted the
// same way wherever it came from, on any thread. A block counts the objects it holds (and the
// scope that fills it) and is free when the last of them goes: memory of an object freed early
// is reused only once its whole block is free. A few free blocks are kept for the next load,
// the others given back to the heap. An object stays where it was made until it is deleted, as
// on the heap.
//
// Under AddressSanitizer the memory of a deleted object is poisoned until its block goes, so
// use after delete is still reported.

#include <cstddef>

namespace kv::hartcmds {

class VariableArena {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    // Larger objects come from the heap even inside a scope.
    static constexpr std::size_t kLargestPlaced = kBlockBytes / 8;
    // Free blocks kept for the next scope rather than given back to the heap.
    static constexpr std::size_t kSpareBlocks = 4;

    // Opens a scope on this thread; scopes nest (an inner one fills the outer one's block).
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Objects made on this thread while it is open come from the heap, even inside a scope:
    // for objects kept for the life of the process, which would hold a block for as long.
    class HeapOnly {
    public:
        HeapOnly();
        ~HeapOnly();
        HeapOnly(const HeapOnly&) = delete;
        HeapOnly& operator=(const HeapOnly&) = delete;

    private:
        int m_depth;
    };

    // Memory for an object of size bytes (aligned as operator new aligns); throws
    // std::bad_alloc like operator new.
    static void* Allocate(std::size_t size);
    // Memory from Allocate; null is ignored.
    static void Free(void* object) noexcept;

    // Blocks holding objects or being filled, and free blocks kept, in this process (for
    // tests).
    static std::size_t LiveBlocks() noexcept;
    static std::size_t SpareBlockCount();
};

}  // namespace kv::hartcmds
