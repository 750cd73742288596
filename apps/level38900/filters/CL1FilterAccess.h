#pragma once
// The Filters and Tuning dialog's access object: reads and writes the transmitter's level
// filters with 148 (read) and 149 (write) and a sub-command per block, starts the autotune
// (149/8) and answers the mode, write-protection and idle questions. Every request passes the
// object's own block (throw and wait set, no box of the server's), so a failed request throws
// CKvHartException out of the operation; the caller shows it with ShowHartExceptionBox and
// Block(). The command-worker base only gives the object the shape of the program's access
// objects: no job or thread is ever started. UI thread only.

#include <string_view>

#include "kv/hartio/CmdCtrlBlock.h"
#include "workers/CHartCmdWorker.h"

namespace kv::level38900 {

// The filter blocks of 148 and 149, by sub-command.
enum FilterBlock : int {
    kFilterRatioStatus = 0,  // read only: the dialog never writes it
    kFilterSmartStatus = 1,
    kFilterA1Status = 2,
    kFilterRatioTime = 4,
    kFilterSmartParams = 5,
    kFilterA1Time = 6,
    kFilterAutotune = 8,
};

inline constexpr std::string_view kFilterWriteProtectText = "Write protect mode";
inline constexpr std::string_view kFilterBusyText =
    "The device is in busy, waiting a moment and do again!";

class CL1FilterAccess : public CHartCmdWorker<CL1FilterAccess> {
public:
    CL1FilterAccess();

    CmdCtrlBlock* Block() { return &m_block; }

    // The status blocks: with `read`, 148 with the block's sub-command first; whether the status
    // variable is nonzero.
    bool ReadStatus(FilterBlock block, bool read);
    // 148 with the block's sub-command.
    void Read(FilterBlock block);
    // Sets the status variable to 1 or 0 (marked initialized); with `send`, 149.
    void WriteStatus(FilterBlock block, bool on, bool send);
    void WriteSmartFilterParams(float timeConstant, float deadZone, float validateWindow,
                                bool send);
    void WriteRatioTimeConstant(float value, bool send);
    void WriteA1TimeConstant(float value, bool send);
    // "TuneType" and 149/8.
    void StartAutotune(int tuneType);

    // With `read`, 249 first (a failure there is shown by the server and not thrown).
    bool IsDeviceMode(int mode, bool read);
    // 15; with `refresh` only the refresh (false); else whether "Write Protect Code" is set,
    // with "Write protect mode" shown first when `show`.
    bool IsWriteProtected(bool show, bool refresh);
    // 251 answered with "Percent Complete" and "Process Id" both 0.
    bool IsDeviceIdle();

private:
    void Send(int command, int sub = -1);

    CmdCtrlBlock m_block{true, 1, 0};
};

// The status variable of a status block ("SmartFilterStatus", ...).
const char* FilterStatusName(FilterBlock block);

}  // namespace kv::level38900
