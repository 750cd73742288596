/*
 * Holds the first failure back while the later steps run, and lets it out only after the refresh
 * has had its turn.
 */
#include "datafile/RestoreSequence.h"

#include <exception>

#include "datafile/DataFileSteps.h"
#include "report/PositionerReport.h"

namespace kv::appkit {

void RunRestoreSequence(const RestoreSequence& sequence) {
    std::exception_ptr failure;
    (void)GuardedStep(failure, [&] {
        if (sequence.write) {
            sequence.write();
        }
        return true;
    });
    if (!failure) {
        // Lives only inside this block, so it is destroyed before the refresh starts.
        const HookedWaitCursor wait(sequence.waitCursor);
        ReadTellingFailure(sequence.readAfter, "Restore");
    }
    if (sequence.refresh) {
        // A refresh that fails after failed writes does not hide the writes' failure.
        (void)GuardedStep(failure, [&] {
            sequence.refresh();
            return true;
        });
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace kv::appkit
