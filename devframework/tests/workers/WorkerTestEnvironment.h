#pragma once
// What the command-worker tests share: a server that answers from several threads at once, and
// a fixture that makes a command map of the worker's commands current in the device object.
// Waits for another thread are bounded in real time; the job periods run on the fake clock.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "../DeviceTestEnvironment.h"
#include "../StubHartIO.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/variables/CKvHartStructVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvVariant.h"
#include "kv/platform/TestClocks.h"

namespace kv::devframework::test {

constexpr auto kRealLimit = std::chrono::seconds{10};
constexpr std::int32_t kStatusTimeout = -3;
constexpr int kFailedReplyCode = 10009;  // a request that got no usable reply
constexpr const char* kWorkerMapName = "KvWorkerTest";

// Answers every command with status 1 and the data set for it (none unless set). A hook set for
// a command runs on the sending thread before the answer.
class ThreadedHartIO final : public StubHartIO {
public:
    struct Reply {
        std::int32_t status = 1;
        std::int32_t rspWord = 0;
        std::vector<std::uint8_t> data;
    };

    void SetReply(int cmd, Reply reply) {
        std::lock_guard guard(m_mutex);
        m_replies[cmd] = std::move(reply);
    }
    void SetHook(int cmd, std::function<void()> hook) {
        std::lock_guard guard(m_mutex);
        m_hooks[cmd] = std::move(hook);
    }
    std::vector<int> Sent() const {
        std::lock_guard guard(m_mutex);
        return m_sent;
    }
    // True once at least n commands were sent.
    bool WaitForSends(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kRealLimit, [&] { return m_sent.size() >= n; });
    }

    HRESULT SendCommandPacketEx(int nCmd, const KvVariant& /*reqData*/, KvVariant* rspData,
                                CmdCtrlBlock* block) override {
        Reply reply;
        std::function<void()> hook;
        {
            std::lock_guard guard(m_mutex);
            m_sent.push_back(nCmd);
            reply = m_replies[nCmd];
            hook = m_hooks[nCmd];
        }
        m_changed.notify_all();
        if (hook) {
            hook();
        }
        block->m_Cmd = nCmd;
        block->m_Status = reply.status;
        block->m_RspWord = reply.rspWord;
        if (block->IsResponseOk()) {
            std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(reply.data.size() + 2),
                                            static_cast<std::uint8_t>((reply.rspWord >> 8) & 0xFF),
                                            static_cast<std::uint8_t>(reply.rspWord & 0xFF)};
            bytes.insert(bytes.end(), reply.data.begin(), reply.data.end());
            *rspData = KvVariant(std::move(bytes));
        }
        return S_OK;
    }

private:
    mutable std::mutex m_mutex;  // guards m_replies, m_hooks, m_sent
    std::condition_variable m_changed;
    std::map<int, Reply> m_replies;
    std::map<int, std::function<void()>> m_hooks;
    std::vector<int> m_sent;
};

// The worker map: command 3 answers "PV" and "SV", 249 "Mode", 2 "Current" and the struct
// "Loop" (members "LoopA", "LoopB"), 0 "Zero", 9 the selector "SubCmdNum" and "Value", 10
// "subcmdnum", 11 nothing; canned "Read Mode" (249) and sequence "Read Two" (3, 249).
class WorkerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        SetProcessHartIO(m_threaded.Get());
        CHartDevice* device = CHartDevice::GetInstance(true);
        device->SetIoLink(new CHartIoLink());
        auto map = std::make_unique<CHartCmdMap>();
        for (const char* name : {"PV", "SV", "Mode", "Current", "LoopA", "LoopB", "Zero",
                                 "SubCmdNum", "Value", "subcmdnum"}) {
            AddVariable(*map, name, H_UCHAR);
        }
        AddStruct(*map);
        AddCommand(*map, 3, {}, {"PV", "SV"});
        AddCommand(*map, 249, {}, {"Mode"});
        AddCommand(*map, 2, {}, {"Current", "Loop"});
        AddCommand(*map, 0, {}, {"Zero"});
        AddCommand(*map, 9, {}, {"SubCmdNum", "Value"});
        AddCommand(*map, 10, {}, {"subcmdnum"});
        AddCommand(*map, 11, {}, {});
        AddCanned(*map, "Read Mode", 249, {}, {});
        AddSequence(*map, "Read Two", {"3", "249"});
        device->AddProgrammaticVariables(map->GetVariableMap());
        map->ResolveStructs();
        map->CalculatePacketLengths();
        m_map = map.get();
        device->AddCmdMap(kWorkerMapName, map.release());
        ASSERT_EQ(device->SelectCmdMap(kWorkerMapName, true), 0);
        m_threaded->SetReply(3, {1, 0, {0x11, 0x12}});
        m_threaded->SetReply(249, {1, 0, {0x21}});
        m_threaded->SetReply(2, {1, 0, {0x31, 0x32, 0x33}});
        m_threaded->SetReply(0, {1, 0, {0x41}});
    }

    CKvHartVariable* Var(const char* name) {
        return CHartDevice::GetInstance(true)->GetCurrentVariableMap()->FindVariableByName(name,
                                                                                           true);
    }
    void SetAllInitialized(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Var(name)->SetInitialized(true);
        }
    }

    KvComPtr<ThreadedHartIO> m_threaded = KvComPtr<ThreadedHartIO>::Adopt(new ThreadedHartIO());
    CHartCmdMap* m_map = nullptr;

private:
    // "Loop": one element of the members "LoopA" and "LoopB".
    static void AddStruct(CHartCmdMap& map) {
        auto loop = std::make_unique<CKvHartStructVariable>("Loop", 1);
        loop->SetMaxStructArraySize(1);
        loop->GetVariableNameVec() = {"LoopA", "LoopB"};
        CKvHartStructVariable* raw = loop.get();
        map.GetVariableMap()->AddVariable(std::move(loop), true);
        raw->GetVariables();
    }
};

}  // namespace kv::devframework::test
