#pragma once
// The recording of a diagnostic test fetched from a table-driven positioner and turned into the
// curves of slot 0: the diagnostic buffer (command 176, 16 words a reply) on buffer firmware,
// blocks of command 193 (11 words) on older firmware; one step of a step response with its
// commanded step; the (position, pressure) segments of the extended signature and the JMZ test.
// The commands run through the HART I/O server's tables on the program's bound variables
// ("BufferID", "BuffReadTag", "BuffReadLength", "BuffData", "Samples", "Data11"); a failed
// server call throws KvComError. UI thread only, like every table-driven exchange.
//
// A soft multiplexer may hand back the reply to the previous request again. Each read keeps its
// own copy of the previous reply (RepeatedReplyGuard): a reply equal to it is asked for again, at
// most kMaxRepeatedBlocks times in a row, after which the read ends with what it holds. Each read
// starts with an empty copy, so the first reply of a read is never taken for a repeat of the
// last reply of an earlier one (other commands ran in between).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DiagCurveSet.h"
#include "setup/SetupMeasurements.h"

class IKVHartIO;

namespace kv::appkit {

class BoundParameterStore;

using DiagWords = std::vector<std::uint16_t>;

// Firmware numbers (HWRev x 10000 + TXRev x 100 + SWRev) from which the device records into its
// diagnostic buffer; above it the buffer also holds the step and JMZ recordings.
inline constexpr int kBufferFirmware = 30105;
inline constexpr std::size_t kBufferReplyWords = 16;
inline constexpr std::size_t kSampleReplyWords = 11;
// A signature read of command 193 ends here even when the device never reports its end.
inline constexpr std::size_t kMaxSignatureWords = 32768;
// A missing value in a signature or JMZ recording; its pair is skipped.
inline constexpr std::int16_t kMissingWord = -32768;
// Position in % of one count of a signature or JMZ recording.
inline constexpr double kPositionPerCount = 0.006103515625;

struct CollectionSettings {
    int firmware = 0;  // the connected device's firmware number
    // A multiplexer of type 5 (SoftMux) on a multiplexer connection.
    bool softMux = false;
    // The server's retry count the program chose for its connection at start-up.
    int startupRetryCount = 3;
    // Pressure of a recording's pressure word: word x slope + offset.
    float pressureSlope = 0.004F;
    float pressureOffset = 0.0F;
    // Shows "No data found!" (OK); by default a message box through the notifier with `caption`.
    std::function<void(const std::string&)> message;
    std::string caption;
};

// The step a step recording belongs to: start and end position (%) and duration (s).
using RecordedStep = ResponseFrame;

class DiagCollector {
public:
    // `server` and `store` outlive the collector.
    DiagCollector(IKVHartIO& server, BoundParameterStore& store, CollectionSettings settings);

    const CollectionSettings& Settings() const { return m_settings; }

    // Clears the device's diagnostic buffer (176 with BufferID 128, no error box) with two tries;
    // the start-up retry count is back afterwards, also when the server call throws. The outcome
    // is not judged.
    void ResetDiagBuffer();
    // Appends the diagnostic buffer's words, reply by reply (BuffReadTag 1, 2, ...) until a
    // reply of fewer than 16 words (on a soft multiplexer that reply's words are not appended).
    // Returns 1 when a reply was not answered or kept coming back unchanged (the words so far
    // stay), else 0.
    int ReadDiagBuffer(DiagWords& words);
    // Appends a step recording: the buffer above kBufferFirmware, else 193 blocks (with the
    // server's error box) until an empty block, an unanswered one, or more than kMaxSampleWords.
    // Returns 1 when the recording was cut short (a reply not answered or coming back unchanged
    // without end; the words so far stay), else 0.
    int ReadDiagSamples(DiagWords& words);
    // Appends signature samples of older firmware (193 without error box). `complete` is set
    // when the device reported the end (an empty block or one of 10 words or fewer). Returns 1
    // when a reply was not answered or kept coming back unchanged, else 0.
    int ReadSignatureSamples(DiagWords& words, bool& complete);

    // Reads one step's recording and appends it to the first curve (time, position) and the
    // commanded step to the second. 0 when stored, 1 after "No data found!" (nothing changed),
    // also for a recording cut short, which would only give part of the response.
    int CollectStepResponse(const RecordedStep& step, DiagCurveSet& curves);
    // Stores the (position, pressure) pairs after the two header words: segment 1 replaces the
    // first curve, any other the second; x is pressure, y position. Returns the number of pairs
    // the words hold (skipped ones included); 0 after "No data found!" for 2 words or fewer.
    int StoreSignatureSegment(const DiagWords& words, int segment, DiagCurveSet& curves);
    // Reads the JMZ recording with ReadDiagSamples and stores it as StoreSignatureSegment does;
    // a recording cut short stores nothing and gives 0 after "No data found!".
    int StoreJmzSegment(int segment, DiagCurveSet& curves);

private:
    int Send(int command, bool showErrors);
    DiagWords BufferReply();
    DiagWords SampleReply();
    // Sends `command` until its reply (read by `reply`) is one the SoftMux repeat guard takes; a
    // reply for which `unguarded` holds is taken as it is. None when the device did not answer or
    // the reply kept coming back unchanged.
    std::optional<DiagWords> ReadBlock(int command, RepeatedReplyGuard<DiagWords>& repeats,
                                       DiagWords (DiagCollector::*reply)(),
                                       bool (*unguarded)(const DiagWords&, bool softMux));
    void NoData();

    IKVHartIO& m_server;
    BoundParameterStore& m_store;
    CollectionSettings m_settings;
};

// Response options of a step recording of the table-driven positioners (the transition scan with
// sample spans, stepwise bridging of flat runs from the last point before the new part).
ResponseOptions TablePositionerResponseOptions();

// The words of a step recording as AnalyseResponse takes them: the four header words unsigned,
// the samples signed 16-bit.
std::vector<int> StepRecordingValues(const DiagWords& words);

}  // namespace kv::appkit
