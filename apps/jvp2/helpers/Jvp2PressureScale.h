#pragma once
// The pressure calibration of Orlent JVP2 ("PresSlope", "PresOffset"): on the firmware that keeps
// it in its memory, the two floats at 0x3B0C read with Read Memory (252); otherwise, and whenever
// that read is not answered, the nominal slope of "PresUnits" and offset 0. UI thread only.

namespace kv::jvp2 {

// The read (appkit's ReadMemoryBlock); a reply that is not answered (lost, busy, refused), is too
// short for the two floats by its own byte count, or holds no numbers or a slope of 0 gives the
// nominal scale instead of whatever bytes it carried. Throws KvComError for a failed server call.
void ReadPressureScaleFromMemory();
// The nominal slope of "PresUnits" and offset 0.
void SetNominalPressureScale();

}  // namespace kv::jvp2
