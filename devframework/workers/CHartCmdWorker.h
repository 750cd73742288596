#pragma once
// The command worker a class derives from (with itself as Owner) to run HART traffic of its own
// on a background thread: a canned command or a command list, periodically, or one command on a
// thread of its own. Every command goes through the device object with a control block that
// shows nothing and throws on failure. While a periodic job exists, the variables its commands
// answer carry the polled mark; after a pass that ended by timeout they are marked not
// initialized. This plain form tells its owner nothing: results reach it through the device
// variables. Windows derive from CHartCmdWorkerUi instead.
//
// Ownership: the worker owns the thread object of its periodic job; the destructor stops the
// thread (waiting without limit) and deletes it. An owner whose passes use its own members stops
// the job in its own destructor, before those members go.

#include <cstdint>
#include <memory>
#include <string>

#include "kv/hartio/CmdCtrlBlock.h"
#include "workers/CKvThread.h"
#include "workers/HartCmdJob.h"
#include "workers/HartCmdPair.h"
#include "workers/HartCmdPasses.h"

class CKvHartVariable;

template <class Owner>
class CHartCmdWorker {
public:
    using Thread = CKvThread<Owner>;

    CHartCmdWorker() = default;
    virtual ~CHartCmdWorker() { StopJob(); }
    CHartCmdWorker(const CHartCmdWorker&) = delete;
    CHartCmdWorker& operator=(const CHartCmdWorker&) = delete;

    // A periodic canned-command job, not started. An unknown name raises the marking's
    // CKvHartException; the job is then not handed to the thread.
    virtual void PrepareCannedCmdPoll(const char* name, std::uint32_t periodMs) {
        Thread& thread = NewJobThread(periodMs, &CHartCmdWorker::CannedCmdPass);
        const std::string cannedName = name != nullptr ? name : "";
        SetRspVarIsPollFor(cannedName.c_str(), true);
        thread.SetJobData(
            std::make_unique<kv::devframework::HartCannedCmdJob>(cannedName, &m_CmdCtrlBlock));
    }
    // A periodic command-list job (the list ends with (0, 0) and is copied), not started.
    virtual void PrepareCmdListPoll(const HartCmdPair* list, std::uint32_t periodMs) {
        Thread& thread = NewJobThread(periodMs, &CHartCmdWorker::CmdListPass);
        auto job = kv::devframework::MakeCmdListJob(list, &m_CmdCtrlBlock);
        for (const kv::devframework::HartCmdJobEntry& entry : job->entries) {
            if (!entry.IsEndOfList()) {
                SetRspVarIsPollFor(entry.cmd, entry.subcmd, true);
            }
        }
        thread.SetJobData(std::move(job));
    }
    // One command on a thread of its own, started; the caller waits for it (Stop with wait),
    // reads its result (1, else the failure's code) and kept exception, and lets it go. The
    // block must stay valid until the thread has ended.
    virtual std::unique_ptr<Thread> RunCmdAsync(std::int32_t cmd, CmdCtrlBlock* block,
                                                std::int32_t subcmd = -1) {
        std::unique_ptr<Thread> thread = NewThread();
        thread->SetCallback(OwnerObject(), [this](Thread* job) { return DoSingleCmd(job); });
        block->SetThrowOnError(true);
        thread->SetJobData(kv::devframework::MakeSingleCmdJob(cmd, subcmd, block));
        thread->Start(false);
        return thread;
    }

    // The passes, on the job's thread.
    virtual int DoSingleCmd(Thread* thread) { return kv::devframework::RunSingleCmdPass(*thread); }
    virtual int DoCmdList(Thread* thread) { return kv::devframework::RunCmdListPass(*thread); }
    virtual int DoCannedCmd(Thread* thread) { return kv::devframework::RunCannedCmdPass(*thread); }
    int DoSingleCannedCmd(Thread* thread) {
        return kv::devframework::RunSingleCannedCmdPass(*thread);
    }

    void SetRspVarIsPollFor(const char* cannedName, bool polled) {
        kv::devframework::SetCannedRspPolled(cannedName != nullptr ? cannedName : "", polled);
    }
    void SetRspVarIsPollFor(std::int32_t cmd, std::int32_t subcmd, bool polled) {
        kv::devframework::SetCmdRspPolled(cmd, subcmd, polled);
    }
    void MarkCannedRspNotInitialized(const kv::devframework::HartCannedCmdJob& job) {
        kv::devframework::MarkCannedRspNotInitialized(job);
    }
    void MarkCmdListRspNotInitialized(const kv::devframework::HartCmdListJob& job) {
        kv::devframework::MarkCmdListRspNotInitialized(job);
    }
    CKvHartVariable* FindDeviceVariable(const char* name, bool throwIfMissing) {
        return kv::devframework::FindDeviceVariable(name, throwIfMissing);
    }

    // Stops the periodic job's thread (waiting without limit) and deletes it.
    void StopJob() {
        if (m_pThread) {
            m_pThread->Stop(kv::platform::kInfinite, true);
            m_pThread.reset();
        }
    }
    Thread* GetThread() const { return m_pThread.get(); }
    // Starts the prepared job again after a stop that did not wait (a page left). A stop
    // request stays set until the old loop is joined, and a thread started with it would run
    // one pass and end, so the old loop's last pass is waited for first; it has usually ended.
    void RestartJob() {
        if (m_pThread) {
            m_pThread->Stop(kv::platform::kInfinite, true);
            m_pThread->Start(false);
        }
    }

protected:
    // What a job's thread runs per pass; the window layer adds its completion here.
    virtual int CmdListPass(Thread* thread) { return DoCmdList(thread); }
    virtual int CannedCmdPass(Thread* thread) { return DoCannedCmd(thread); }
    // The thread kind of this layer.
    virtual std::unique_ptr<Thread> NewThread() { return std::make_unique<Thread>(); }

    // The object that derives from the worker; only valid once it is fully constructed, so it
    // is converted when needed instead of in the constructor.
    Owner* OwnerObject() { return static_cast<Owner*>(this); }

    std::unique_ptr<Thread> m_pThread;
    CmdCtrlBlock m_CmdCtrlBlock{1, 1};

private:
    // Replaces the job's thread with a new one, below normal priority, that runs pass; the
    // control block turns quiet and throwing.
    Thread& NewJobThread(std::uint32_t periodMs, int (CHartCmdWorker::*pass)(Thread*)) {
        StopJob();
        m_pThread = NewThread();
        m_pThread->SetCallback(OwnerObject(),
                               [this, pass](Thread* job) { return (this->*pass)(job); });
        m_pThread->SetPriority(kv::devframework::WorkerThreadCore::kPriorityBelowNormal);
        m_pThread->SetPeriod(periodMs);
        m_CmdCtrlBlock.m_Wait = 0;
        m_CmdCtrlBlock.m_ShowErrors = 0;
        m_CmdCtrlBlock.SetThrowOnError(true);
        return *m_pThread;
    }
};
