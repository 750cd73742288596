#pragma once
// The work of the command workers' passes and markings, written once for every owner class:
// the CHartCmdWorker templates forward to these. Every command goes through the process's
// device object and its current command map.
//
// Threading: passes run on the job's thread. The polled and initialized marks are set under
// the current variable map's re-entrant lock, so a window that takes the same lock sees the
// marks of a whole command at once.

#include <cstdint>
#include <memory>
#include <string>

class CKvHartVariable;
class CmdCtrlBlock;
struct HartCmdPair;

namespace kv::devframework {

class HartCannedCmdJob;
class HartCmdListJob;
class WorkerThreadCore;

// One entry per pair before the final (0, 0), then the final entry; all use block.
std::unique_ptr<HartCmdListJob> MakeCmdListJob(const HartCmdPair* list, CmdCtrlBlock* block);
std::unique_ptr<HartCmdListJob> MakeSingleCmdJob(std::int32_t cmd, std::int32_t subcmd,
                                                 CmdCtrlBlock* block);

// The job's first command, quiet and throwing: 1, or the failure's code with the exception kept
// in the thread.
int RunSingleCmdPass(WorkerThreadCore& thread);
// The list in order until its end, a stop request, a failure or a timeout; always 0.
int RunCmdListPass(WorkerThreadCore& thread);
// The canned job once; a failure with status -3 (timeout) marks the top-level response
// variables not initialized. Always 0.
int RunCannedCmdPass(WorkerThreadCore& thread);
// The canned job once: 1, or the failure's code with the exception kept in the thread.
int RunSingleCannedCmdPass(WorkerThreadCore& thread);

// Polled marks of a canned command's response variables (two member levels). An unknown name
// raises CKvHartException with "Exception occurred in SetRspVarIsPollFor:\n%s ".
void SetCannedRspPolled(const std::string& name, bool polled);
// Polled marks of one command's response variables (one member level); a command the map
// lacks stops the marking quietly.
void SetCmdRspPolled(std::int32_t cmd, std::int32_t subcmd, bool polled);
// Not-initialized marks of a canned job (two member levels); an unknown name stops quietly.
void MarkCannedRspNotInitialized(const HartCannedCmdJob& job);
// Not-initialized marks of every listed command (one member level); a command the map lacks
// raises its CKvHartException.
void MarkCmdListRspNotInitialized(const HartCmdListJob& job);

// The variable of the device object's current variable map; null (or CKvHartException 10003
// with throwIfMissing) when there is none.
CKvHartVariable* FindDeviceVariable(const char* name, bool throwIfMissing);

// The job a thread carries, or null when it carries another kind.
HartCmdListJob* CmdListJobOf(const WorkerThreadCore& thread);
HartCannedCmdJob* CannedJobOf(const WorkerThreadCore& thread);

}  // namespace kv::devframework
