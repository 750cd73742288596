#pragma once
// The window layer of the command worker: its jobs run on CKvUiThread objects, and after every
// pass of a periodic job the window gets WM_HARTCMD_DONE (0, 0) through OnHartCmdDone, posted,
// unless a stop of the job was requested. The notifying single runs send it instead and wait
// until the handler ran, with the command's response variables marked polled meanwhile.
// Owner derives from QObject (a window) and from this class; it overrides OnHartCmdDone to read
// the new values, and may override OnCmdListDone / OnCannedCmdDone to add steps around a pass.
//
// Threading: the passes and their completions run on the job's thread; OnHartCmdDone runs on
// the window's thread. The destructor stops the job with the pumping stop; a completion still
// queued for a worker that is going away is not delivered.

#include <atomic>
#include <cstdint>
#include <memory>

#include "workers/CHartCmdWorker.h"
#include "workers/HartCmdMessages.h"
#include "workers/ui/CKvUiThread.h"
#include "workers/ui/HartCmdDoneDelivery.h"

template <class Owner>
class CHartCmdWorkerUi : public CHartCmdWorker<Owner> {
public:
    using Thread = CKvThread<Owner>;

    CHartCmdWorkerUi() = default;
    ~CHartCmdWorkerUi() override {
        m_closing = true;
        this->StopJob();
    }

    // The handler of WM_HARTCMD_DONE, on the window's thread. wParam is always 0; lParam is 0,
    // or the failure's code after RunCannedCmdNotify.
    virtual void OnHartCmdDone(std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/) {}

    // A command-list pass, the timeout marks, then the notice.
    virtual int OnCmdListDone(Thread* thread) {
        const int result = this->DoCmdList(thread);
        const kv::devframework::HartCmdListJob* job = kv::devframework::CmdListJobOf(*thread);
        if (job != nullptr && job->entries.front().block->IsTimeout()) {
            this->MarkCmdListRspNotInitialized(*job);
        }
        if (!thread->IsStopRequested()) {
            PostDone(0);
        }
        return result;
    }
    // A canned-command pass, the timeout marks with members, then the notice.
    virtual int OnCannedCmdDone(Thread* thread) {
        const int result = this->DoCannedCmd(thread);
        const kv::devframework::HartCannedCmdJob* job = kv::devframework::CannedJobOf(*thread);
        if (job != nullptr && job->block->IsTimeout()) {
            this->MarkCannedRspNotInitialized(*job);
        }
        if (!thread->IsStopRequested()) {
            PostDone(0);
        }
        return result;
    }

    // The command job of thread once, on the calling thread; the window's handler sees the
    // answer's variables marked polled (and not initialized after a failure). 1 or the code.
    virtual int RunSingleCmdNotify(Thread* thread) {
        const int result = this->DoSingleCmd(thread);
        const kv::devframework::HartCmdJobEntry entry =
            kv::devframework::CmdListJobOf(*thread)->entries.front();
        if (result != 1) {
            this->MarkCmdListRspNotInitialized(*kv::devframework::CmdListJobOf(*thread));
        }
        this->SetRspVarIsPollFor(entry.cmd, entry.subcmd, true);
        SendDone(0);
        this->SetRspVarIsPollFor(entry.cmd, entry.subcmd, false);
        return result;
    }
    // The canned job of thread once, the same way; lParam carries the failure's code.
    virtual int RunCannedCmdNotify(Thread* thread) {
        const int result = this->DoSingleCannedCmd(thread);
        const kv::devframework::HartCannedCmdJob& job = *kv::devframework::CannedJobOf(*thread);
        std::intptr_t lParam = 0;
        if (result != 1) {
            this->MarkCannedRspNotInitialized(job);
            lParam = result;
        }
        this->SetRspVarIsPollFor(job.name.c_str(), true);
        SendDone(lParam);
        this->SetRspVarIsPollFor(job.name.c_str(), false);
        return result;
    }

protected:
    int CmdListPass(Thread* thread) override { return OnCmdListDone(thread); }
    int CannedCmdPass(Thread* thread) override { return OnCannedCmdDone(thread); }
    std::unique_ptr<Thread> NewThread() override { return std::make_unique<CKvUiThread<Owner>>(); }

private:
    void PostDone(std::intptr_t lParam) {
        kv::devframework::PostHartCmdDone(this->OwnerObject(), [this, lParam] {
            if (!m_closing) {
                OnHartCmdDone(0, lParam);
            }
        });
    }
    void SendDone(std::intptr_t lParam) {
        kv::devframework::SendHartCmdDone(this->OwnerObject(), [this, lParam] {
            if (!m_closing) {
                OnHartCmdDone(0, lParam);
            }
        });
    }

    std::atomic<bool> m_closing{false};
};
