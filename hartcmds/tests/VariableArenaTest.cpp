/*
 * Exercises an allocator that places objects in shared blocks while a scope is open on the calling
 * thread and takes them from the heap otherwise. Most tests read the live block count first and
 * compare later counts with it, so blocks still alive from elsewhere do not disturb them. Objects
 * are typically made inside a scope, held by unique_ptr beyond it, and then destroyed in various
 * orders and on various threads, to show that a block goes with its last object. The closing tests
 * repeat this with real variables and with a loaded definition map.
 */
#include "variables/VariableArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DefinitionFiles.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"
#include "kv/hartcmds/values/CVarValue.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartcmds/variables/HartTypes.h"

namespace variable_arena_test {

using kv::hartcmds::VariableArena;
using kv::hartcmds::test::DefinitionFiles;

// Checks for the strictest alignment of the standard scalar types, so that an ordinary object of
// any such type could be built at the address.
bool Aligned(const void* object) {
    return reinterpret_cast<std::uintptr_t>(object) % alignof(std::max_align_t) == 0;
}

// Memory written over its whole size, so that AddressSanitizer sees any overlap of two objects.
struct Filled {
    // The source of the memory is settled here, by the scope open on the constructing thread. The
    // destructor passes on only the pointer, so Free has to work out for itself where the memory
    // came from.
    explicit Filled(std::size_t size) : bytes(size), object(VariableArena::Allocate(size)) {
        std::memset(object, 0x5a, size);
    }
    ~Filled() { VariableArena::Free(object); }
    // A copy would free the same pointer twice. The tests therefore hold these objects through
    // unique_ptr, which lets a vector grow or erase without touching the memory under test.
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;

    std::size_t bytes;
    void* object;
};

TEST(VariableArenaTest, OutsideAScopeObjectsComeFromTheHeap) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    {
        Filled object(100);
        EXPECT_TRUE(Aligned(object.object));
        EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
    }
    VariableArena::Free(nullptr);  // ignored, as delete of null is
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

TEST(VariableArenaTest, InAScopeObjectsShareABlockThatGoesWithTheLastOfThem) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    // Declared before the scope so that the objects outlive it.
    std::vector<std::unique_ptr<Filled>> objects;
    {
        const VariableArena::Scope scope;
        // Sizes as the variables and storages have them, some not a multiple of the alignment.
        for (const std::size_t size : {1u, 24u, 200u, 96u, 333u}) {
            objects.push_back(std::make_unique<Filled>(size));
        }
        // The five sizes add up to 654 bytes, which are expected to fit one block.
        EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
    }
    for (const auto& object : objects) {
        EXPECT_TRUE(Aligned(object->object));
    }
    // The block outlives its scope while it holds objects, in any order of their end.
    objects.erase(objects.begin() + 2);
    // The first erase took the 200-byte object from the middle, this one takes the 1-byte object.
    // Those of 24, 96 and 333 bytes still hold the block.
    objects.erase(objects.begin());
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
    objects.clear();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

TEST(VariableArenaTest, AScopeThatPlacedNothingOrOnlyFreedObjectsKeepsNoBlock) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    { const VariableArena::Scope scope; }
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
    {
        const VariableArena::Scope scope;
        // Declared after the scope, so it is destroyed first: the block is already empty while the
        // scope is still open, and has to go when the scope closes.
        Filled object(64);
    }
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

TEST(VariableArenaTest, AFreeBlockIsKeptForTheNextScopeUpToTheSpareCount) {
    // Blocks enough to fill the spares whatever earlier tests left there.
    std::vector<std::unique_ptr<Filled>> objects;
    {
        const VariableArena::Scope scope;
        // As many objects of the largest placed size as make up the bytes of one block more than
        // the spares can keep. Multiplying before dividing loses less to rounding.
        const std::size_t count = (VariableArena::kSpareBlocks + 1) * VariableArena::kBlockBytes /
                                  VariableArena::kLargestPlaced;
        for (std::size_t i = 0; i < count; ++i) {
            objects.push_back(std::make_unique<Filled>(VariableArena::kLargestPlaced));
        }
    }
    // Read while the objects still live, since the check after the clear needs a count to fall
    // below, not a baseline to return to.
    const std::size_t blocks = VariableArena::LiveBlocks();
    objects.clear();
    EXPECT_EQ(VariableArena::SpareBlockCount(), VariableArena::kSpareBlocks);
    EXPECT_LT(VariableArena::LiveBlocks(), blocks);
    {
        const VariableArena::Scope scope;
        Filled object(64);
        // One small object needs one block, and the scope is expected to take it from the spares.
        // It returns there once the object and the scope have ended.
        EXPECT_EQ(VariableArena::SpareBlockCount(), VariableArena::kSpareBlocks - 1);
    }
    EXPECT_EQ(VariableArena::SpareBlockCount(), VariableArena::kSpareBlocks);
}

TEST(VariableArenaTest, ManyObjectsFillSeveralBlocksAndLargeOnesComeFromTheHeap) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    constexpr std::size_t kSize = 240;
    // The objects' own bytes come to at most three blocks. Space lost at block ends or to
    // bookkeeping may push them into a fourth, hence the range checked below.
    const std::size_t count = 3 * VariableArena::kBlockBytes / kSize;
    std::vector<std::unique_ptr<Filled>> objects;
    {
        const VariableArena::Scope scope;
        for (std::size_t i = 0; i < count; ++i) {
            objects.push_back(std::make_unique<Filled>(kSize));
        }
        EXPECT_GE(VariableArena::LiveBlocks(), blocks + 3);
        EXPECT_LE(VariableArena::LiveBlocks(), blocks + 4);
        const std::size_t placed = VariableArena::LiveBlocks();
        // One byte over the limit is the smallest size that must bypass the blocks; the next
        // object could not fit a block at all. Neither may change the count, although a scope is
        // open.
        Filled large(VariableArena::kLargestPlaced + 1);
        Filled huge(4 * VariableArena::kBlockBytes);
        EXPECT_TRUE(Aligned(huge.object));
        EXPECT_EQ(VariableArena::LiveBlocks(), placed);
    }
    objects.clear();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

TEST(VariableArenaTest, ScopesNestAndEachThreadHasItsOwn) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    std::unique_ptr<Filled> outer;
    std::unique_ptr<Filled> inner;
    std::unique_ptr<Filled> otherThread;
    {
        const VariableArena::Scope scope;
        outer = std::make_unique<Filled>(32);
        {
            const VariableArena::Scope nested;
            inner = std::make_unique<Filled>(32);
        }
        // Another thread has no scope open: its objects come from the heap.
        std::thread([&otherThread] { otherThread = std::make_unique<Filled>(32); }).join();
        // Only outer and inner count here, and they share one block although they were made at
        // different nesting depths.
        EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
        // The nested scope's end did not give the block up.
        Filled after(32);
        EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
    }
    // This heap object has no part in the block. Once outer has gone too, inner alone keeps the
    // block alive, though the scope it was made in ended first.
    otherThread.reset();
    outer.reset();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
    inner.reset();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

TEST(VariableArenaTest, ObjectsEndOnAnyThread) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    std::vector<std::unique_ptr<Filled>> objects;
    {
        const VariableArena::Scope scope;
        for (int i = 0; i < 64; ++i) {
            objects.push_back(std::make_unique<Filled>(48));
        }
    }
    // Moving leaves 32 null pointers at the end of objects, which the resize drops. The two
    // threads then share no container, only the blocks under their objects, so the test strains
    // the arena's own counting.
    std::vector<std::unique_ptr<Filled>> half(std::make_move_iterator(objects.begin() + 32),
                                              std::make_move_iterator(objects.end()));
    objects.resize(32);
    std::thread first([&objects] { objects.clear(); });
    std::thread second([&half] { half.clear(); });
    // Both joins must come before the count is read, or a thread could still be freeing objects.
    first.join();
    second.join();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

TEST(VariableArenaTest, VariablesAndStoragesMadeInAScopeLiveInItsBlocks) {
    const std::size_t blocks = VariableArena::LiveBlocks();
    auto outside = std::make_unique<CKvHartVariable>("Outside", H_UCHAR, 1);
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
    std::unique_ptr<CKvHartVariable> inside;
    std::unique_ptr<CKvHartVariable> copy;
    {
        const VariableArena::Scope scope;
        inside = std::make_unique<CKvHartVariable>("A variable with a long name", H_UCHAR, 1);
        EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
        // Cloned while the scope is open, so the copy lands in the same block and keeps it alive
        // after the original has gone.
        copy = inside->CloneHartVariable();
    }
    // The scope has ended, yet the variable must still accept a new value in place.
    inside->Update("42");
    EXPECT_EQ(inside->AsString(nullptr), "42");
    // Each kind deletes through the base: the block goes with the last of them.
    inside.reset();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks + 1);
    // Read after the original was destroyed, so the copy's name must not lean on the original's
    // memory.
    EXPECT_STREQ(copy->Name(), "A variable with a long name");
    copy.reset();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
    outside->SetValue(static_cast<unsigned char>(7));
    EXPECT_EQ(outside->AsString(nullptr), "7");
}

TEST(VariableArenaTest, ALoadedDefinitionsBlocksGoWithItsMap) {
    DefinitionFiles files;
    std::string body = "<Variables>\n";
    for (int i = 0; i < 400; ++i) {
        body += "<Variable Name=\"Variable number " + std::to_string(i) +
                "\" DataType=\"H_ASCII,16\" Default=\"v" + std::to_string(i) + "\"/>\n";
    }
    body += "</Variables>";
    const std::string path = files.Write("dev.xml", DefinitionFiles::Hart(body));
    const std::size_t blocks = VariableArena::LiveBlocks();
    {
        CHartCmdMap map;
        {
            CHartCmdXmlLoader loader(&map);
            loader.LoadXmlFile(path);
        }
        // Only a rise is checked, since the number of blocks depends on the sizes of the loaded
        // objects.
        EXPECT_GT(VariableArena::LiveBlocks(), blocks);
        // Nothing moved when the load ended.
        for (int i = 0; i < 400; ++i) {
            const std::string name = "Variable number " + std::to_string(i);
            CKvHartVariable* variable =
                map.GetVariableMap()->FindVariableByName(name.c_str(), false);
            ASSERT_NE(variable, nullptr) << name;
            EXPECT_STREQ(variable->Name(), name.c_str());
            EXPECT_STREQ(variable->GetDisplayName(), name.c_str());
            // For i = 7 the variable "Variable number 7" must read "v7", so a mix-up between
            // neighbouring objects would show.
            EXPECT_EQ(variable->AsString(nullptr), "v" + std::to_string(i));
        }
    }
    // The include list is reached through the class and not through a loader object, so it
    // outlasts both loader and map. It is emptied before the count is compared.
    CHartCmdXmlLoader::GetIncludeList()->clear();
    EXPECT_EQ(VariableArena::LiveBlocks(), blocks);
}

}  // namespace variable_arena_test
