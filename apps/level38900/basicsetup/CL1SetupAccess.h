#pragma once
// The access object of the Basic Setup page: the transmitter's basic configuration read and
// written through the device object and the variable map, synchronously on the UI thread. Every
// request passes the object's own block (throw and wait set, no box of the server's), so a failed
// request throws CKvHartException out of the operation; the caller shows it with
// ShowHartExceptionBox and this object's block. The command-worker base only gives the object
// the shape of the program's access objects: no job or thread is ever started.
//
// Setters refuse (false, no message) outside setup mode, judged on the variable without a read.
// A setter stores the value, marks it initialized and sends its write only when `write` is set;
// a getter sends its read only when `read` is set.

#include <cstdint>
#include <string_view>

#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/LevelModeCheck.h"
#include "workers/CHartCmdWorker.h"

class CKvHartException;

namespace kv::level38900 {

inline constexpr std::string_view kSetupWriteProtectText = "Write protect mode";
inline constexpr std::string_view kSetupBusyText =
    "The device is in busy, waiting a moment and do again!";
inline constexpr std::string_view kSetupSgOutOfRangeText =
    "Recalculated SG are out of the ranges!";
// Our message when the level SG pair cannot be moved to the new pair within the step bound.
inline constexpr std::string_view kSetupSgSearchFailedText =
    "The new level SG values cannot be reached from the device's present values. "
    "The device keeps its last accepted SG values.";
// The debug trace of every intermediate SG pair the search writes.
inline constexpr const char* kSetupSgTraceFormat = "\nSG_Cal=%.3f\t  SG_Service =%.3f\n";

// The SG pair search writes at most this many intermediate pairs before it gives up.
inline constexpr int kMaxSgIntermediatePairs = 20;

// Service types of "confServiceFlag".
inline constexpr int kLevelServiceLevel = 0;
inline constexpr int kLevelServiceInterface = 1;
// "AO_type_Selector" of the output current range the page shows.
inline constexpr int kLevelOutputSelector = 1;

// The recalculated raw range is valid within these counts (both included).
inline constexpr std::int64_t kMinRawRange = 5600;
inline constexpr std::int64_t kMaxRawRange = 2147483647;

// The raw-range verdict on given calibration ranges: |urv - lrv| x (numerator / denominator),
// truncated toward zero, within the bounds. A span of 2^31 counts or more, a denominator of 0 or
// less and a quotient that is not finite are invalid. Pure.
bool RawRangeValid(std::int32_t calibUrv, std::int32_t calibLrv, float numerator,
                   float denominator);

// The error box of a failed request: the status text of the block's status, response word and
// command number, error icon. Marks the exception reported.
void ShowHartExceptionBox(CKvHartException& error, const CmdCtrlBlock* block);

class CL1SetupAccess : public CHartCmdWorker<CL1SetupAccess> {
public:
    CL1SetupAccess();
    ~CL1SetupAccess() override = default;

    CmdCtrlBlock* Block() { return &m_block; }

    bool IsDeviceMode(int mode, bool read);
    bool IsWriteProtected(bool showBox);
    bool IsDeviceIdle();
    bool CheckRecalculatedSg();

    int GetServiceType(bool read);
    int GetMounting(bool read);
    int GetDirection(bool read);
    int GetUiLanguage(bool read);
    bool GetLevelSg(float* cal, float* ser, bool read);
    bool GetInterfaceSg(float* calLow, float* calHigh, float* serLow, float* serHigh, bool read);
    // Sets "AO_type_Selector" in any mode.
    bool GetOutputRange(float* lrv, float* urv, int selector, bool read);

    bool SetServiceType(int value, bool write);
    bool SetMounting(int value, bool write);
    bool SetDirection(int value, bool write);
    bool SetUiLanguage(int value, bool write);
    // The write reads the two output subranges back.
    bool SetOutputRange(const float* lrv, const float* urv, bool write);
    bool SetLevelSg(const float* cal, const float* ser, bool write, bool check);
    bool SetInterfaceSg(const float* calLow, const float* calHigh, const float* serLow,
                        const float* serHigh, bool write, bool check);

    void ReadTagData();
    void WriteTagDescriptor();
    void WriteMessage();
    void WriteAssemblyNumber();
    void WritePollingAddress();

    // Record SG and Record Low/High SG: the service type set and read back, then the pair
    // written with one request.
    bool WriteLevelSgPair(float cal, float ser);
    bool WriteInterfaceSgPair(float calLow, float calHigh, float serLow, float serHigh);
    // ZERO and SPAN: the range point moved to the present level after the user's OK.
    bool SetLowerRangeHere();
    bool SetUpperRangeHere();

    // The raw-range test against the device's calibration ranges (152).
    bool IsRawRangeValid(const float* numerator, const float* denominator);
    // Moves the device's level SG pair to *cal, *ser in steps the device accepts. False (after
    // our message) when the pair cannot be reached within kMaxSgIntermediatePairs written steps;
    // the device then holds the last step written.
    bool FindValidSgPair(const float* cal, const float* ser);

private:
    bool SearchSgPair(float cal, float ser, bool intermediate, int& written, int depth);
    bool SetRangeHere(bool upper);
    bool SetFlag(const char* name, int sub, int value, bool write);
    int GetFlag(const char* name, int sub, bool read);
    void Send(int command, int sub = -1);

    CmdCtrlBlock m_block{true, 1, 0};
};

}  // namespace kv::level38900
