#pragma once
// The [DATA] keys of Orlent JVP II XR's device data file (".dp2"; Orlent JVP2's ".dp1" and
// ".dp2" read as well): which bound value or program value each key carries, its format, and
// the conversions a file of the older positioner (DeviceType 201) needs on reading. UI thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "datafile/BoundDataKeys.h"
#include "report/BoundDeviceReport.h"

namespace kv::jvp2xr {

inline constexpr std::size_t kSignatureBytes = kv::appkit::kSignaturePoints;

// The device report's signature records (current, saved, baseline); they keep what they hold
// until a report reads the device again (zero at start).
using SignatureSummary = kv::appkit::SignatureSummary;
using ReportSignatures = kv::appkit::ReportSignatures;
ReportSignatures& ReportSignatureRecords();

// The storage of a bound variable by parameter name, the framework's fields (HWRev, DeviceID,
// AssyNumber, DeadZone, Damping, Custom) included. Throws std::logic_error for a name the
// program does not bind.
std::span<std::uint8_t> BoundSlot(std::string_view name);

inline constexpr int kOlderDeviceType = 201;  // Orlent JVP2's positioner

// The automatic backup's file carries no long tag.
enum class LongTagKey { Written, LeftOut };

// Writes every [DATA] key in the table's order (the dead zone and, without a pressure sensor,
// the pressure are set first from the program's values). Throws kv::appkit::DataFileWriteError
// for a key the file refuses.
void WriteDeviceDataKeys(const std::filesystem::path& file,
                         LongTagKey longTag = LongTagKey::Written);
// The whole file checked before anything is read: its line ends, every key a load reads (the
// signature records' too) and their values. A file of the older positioner may lack the keys
// its program did not write.
kv::appkit::DataFileFaults CheckDeviceDataKeys(const std::filesystem::path& file);
// Reads every [DATA] key into the bound values, the program's values and the signature records.
void ReadDeviceDataKeys(const std::filesystem::path& file);

// The connected device's identity as the bound values hold it: type, ID, manufacturer,
// revisions, polling address and the firmware number derived from them. A load online keeps
// it, since the server addresses the device and the command rules choose commands by it.
class KeptDeviceIdentity {
public:
    KeptDeviceIdentity();
    // Writes the kept bytes back over whatever a load put there.
    void PutBack() const;

private:
    kv::appkit::KeptBoundValues m_bytes;
    std::uint16_t m_firmwareNumber = 0;
};

}  // namespace kv::jvp2xr
