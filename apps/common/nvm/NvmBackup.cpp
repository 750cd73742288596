/*
 * Copies a device's memory into an image through an NvmLink and saves it, behind a filled header,
 * as one file. BackupNvm sets the order: checksum status, layout record, choice of table, dump, a
 * fresh identity read for the header, file write. ReadNvmLayout sends the guard value to marked
 * firmware, and the dumps send none themselves, so it has to run before them. Both dumps go
 * through ReadNvmBytes and report progress between reads, so an exception thrown by the callback
 * leaves before the file is touched.
 */
#include "nvm/NvmBackup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "datafile/FileReplacement.h"
#include "datafile/KeyedDataFile.h"
#include "kv/platform/Notifier.h"

namespace kv::appkit {

namespace {

// Skipped in a memory reply; in an identity reply these two bytes are the tag.
constexpr std::size_t kReplyLead = 2;  // the reply's bytes before the memory bytes
constexpr std::uint8_t kChecksumErrorBit = 0x01;
constexpr int kHwRevShift = 3;
constexpr int kPercent = 100;

void Tell(const NvmBackupOptions& options, const char* text) {
    kv::platform::GetNotifier().MessageBox(text, options.caption, MB_OK | MB_ICONERROR);
}

void Report(const NvmProgress& progress, int percent) {
    if (progress) {
        progress(percent);
    }
}

// One record and its mirror, each checked, within its tries.
bool DumpRecord(NvmLink& link, NvmImage& image, const NvmRecord& record) {
    for (int attempt = 0; attempt < kNvmRecordTries; ++attempt) {
        // Only a CRC mismatch uses up a try; an unanswered read ends the record at once. A bad
        // mirror sends the loop back to the record as well, so the two copies accepted come from
        // the same try.
        if (!ReadNvmBytes(link, image, record.offset, record.length)) {
            return false;
        }
        if (!NvmRecordCrcOk(image, record.offset, record.length)) {
            continue;
        }
        const std::size_t mirror = record.offset + record.length;
        if (!ReadNvmBytes(link, image, mirror, record.length)) {
            return false;
        }
        if (NvmRecordCrcOk(image, mirror, record.length)) {
            return true;
        }
    }
    return false;
}

bool SaveFile(const std::string& path, const NvmBackupOptions& options,
              const std::optional<NvmIdentity>& identity, const NvmImage& image) {
    NvmHeaderValues values;
    values.deviceId = options.deviceId;
    values.hwRevShifted = static_cast<std::uint8_t>(options.hwRev >> kHwRevShift);
    values.txRev = options.txRev;
    values.swRev = options.swRev;
    // Without an identity the header keeps zeros in both fields and the file is still written.
    if (identity) {
        values.identity = identity->identity;
        values.identityTag = identity->tag;
    }
    const std::vector<std::uint8_t> bytes = NvmFileBytes(values, image);
    try {
        WriteWholeFile(std::filesystem::absolute(path),
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const DataFileWriteError&) {
        return false;  // the old file stays whole
    }
    return true;
}

}  // namespace

bool ReadNvmBytes(NvmLink& link, NvmImage& image, std::size_t offset, std::size_t length) {
    // Compared by subtraction, because offset + length could wrap round and pass.
    if (offset > image.size() || length > image.size() - offset) {
        return false;
    }
    // Collected apart from the image, which stays untouched unless every step was answered.
    std::vector<std::uint8_t> buffer;
    buffer.reserve(length);
    while (buffer.size() < length) {
        const auto reply = link.ReadMemory(static_cast<std::uint16_t>(offset + buffer.size()));
        if (!reply) {
            return false;
        }
        // The last step keeps only what is still wanted: a 26-byte record takes 22 bytes, then 4.
        const std::size_t take = std::min(kNvmReadStep, length - buffer.size());
        buffer.insert(buffer.end(), reply->begin() + kReplyLead,
                      reply->begin() + static_cast<std::ptrdiff_t>(kReplyLead + take));
    }
    std::ranges::copy(buffer, image.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
}

std::optional<NvmIdentity> ReadNvmIdentity(NvmLink& link) {
    const auto reply = link.ReadIdentity();
    if (!reply) {
        return std::nullopt;
    }
    NvmIdentity identity;
    // High byte first, unlike the little-endian fields in memory: 0xBE, 0xEB gives 0xBEEB.
    identity.tag = static_cast<std::uint16_t>((*reply)[0] << 8 | (*reply)[1]);
    std::copy_n(reply->begin() + kReplyLead, kNvmIdentityBytes, identity.identity.begin());
    return identity;
}

std::optional<bool> CheckNvmLayoutMarker(NvmLink& link) {
    const std::optional<NvmIdentity> identity = ReadNvmIdentity(link);
    if (!identity) {
        return std::nullopt;
    }
    // The identity bytes as a zero-terminated text (ten bytes without a zero end at ten).
    const auto& bytes = identity->identity;
    const auto end = std::ranges::find(bytes, 0);
    const std::string text(bytes.begin(), end);
    return identity->tag == kNvmMarkerTag && text == kNvmMarkerIdentity;
}

bool WriteNvmGuard(NvmLink& link) {
    return link.WriteGuard(kNvmGuardValue);
}

bool ReadNvmChecksumError(NvmLink& link) {
    const std::optional<std::uint8_t> status = link.ReadChecksumStatus();
    return status && (*status & kChecksumErrorBit) != 0;
}

NvmLayoutRead ReadNvmLayout(NvmLink& link) {
    NvmLayoutRead read;
    // An unreadable identity fails here: the memory of a device that may be guarded is left
    // alone.
    const std::optional<bool> guarded = CheckNvmLayoutMarker(link);
    // Unmarked firmware skips the guard; marked firmware that refuses it leaves the default result
    // 1.
    if (!guarded || (*guarded && !WriteNvmGuard(link))) {
        return read;
    }
    const auto reply = link.ReadMemory(0);
    if (!reply) {
        return read;
    }
    const std::uint8_t* bytes = reply->data() + kReplyLead;
    read.version = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    // The tag is a little-endian word with its first character high, so "KV" arrives as 'V', 'K'
    // and is swapped here.
    read.tag = {static_cast<char>(bytes[3]), static_cast<char>(bytes[2])};
    read.crc = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
    // The CRC covers the four bytes of version and tag. On a mismatch those fields stay filled in,
    // so callers have to look at result first.
    const bool valid = CrcUpdate16(std::span(bytes, 4), kNvmCrcSeed) == read.crc;
    read.result = valid ? 0 : 2;
    return read;
}

int DumpNvmByLayout(NvmLink& link, NvmImage& image, std::span<const NvmRecord> records,
                    const NvmProgress& progress) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!DumpRecord(link, image, records[i])) {
            return 1;
        }
        // Counted after the record, so the last one reports 100; with 39 records the first reports
        // 2. An empty table never reaches this division and returns 0.
        Report(progress, static_cast<int>((i + 1) * kPercent / records.size()));
    }
    return 0;
}

int DumpWholeNvm(NvmLink& link, NvmImage& image, const NvmProgress& progress) {
    for (std::size_t a = 0; a < kNvmBytes; a += kNvmReadStep) {
        // 8192 is not a multiple of 22: the last step, at 8184, is pulled back to 8170 and reads
        // 14 bytes a second time instead of running past the end.
        const std::size_t at = std::min(a, kNvmBytes - kNvmReadStep);
        if (!ReadNvmBytes(link, image, at, kNvmReadStep)) {
            return 1;
        }
        Report(progress, static_cast<int>(std::lround(static_cast<double>(a) * kPercent /
                                                      static_cast<double>(kNvmBytes))));
    }
    return 0;
}

int BackupNvm(const std::string& path, NvmLink& link, const NvmBackupOptions& options) {
    NvmImage image{};
    // An unanswered status query counts as no error, so the backup goes on.
    if (ReadNvmChecksumError(link)) {
        if (!options.interactive ||
            kv::platform::GetNotifier().MessageBox(kNvmChecksumQuestion, options.caption,
                                                   MB_YESNO) != IDYES) {
            return kNvmDeclined;
        }
    }
    const NvmLayoutRead layout = ReadNvmLayout(link);
    if (layout.result != 0) {
        Tell(options, kNvmLayoutFailure);
        return kNvmFailed;
    }
    const std::uint8_t family = NvmFramType(layout.tag);
    const NvmLayout* table = FindNvmLayout(family, layout.version);
    // A whole-memory dump accepts a version without a table but still needs a known family. In the
    // other mode this test is what makes table->records below valid.
    if (family == kNvmNoFamily || (!options.wholeMemory && table == nullptr)) {
        Tell(options, kNvmUnknownLayout);
        return kNvmFailed;
    }
    const int dumped = options.wholeMemory
                           ? DumpWholeNvm(link, image, options.progress)
                           : DumpNvmByLayout(link, image, table->records, options.progress);
    if (dumped != 0) {
        Tell(options, kNvmDumpFailure);
        return kNvmFailed;
    }
    if (!SaveFile(path, options, ReadNvmIdentity(link), image)) {
        Tell(options, kNvmSaveFailure);
        return kNvmFailed;
    }
    return kNvmSaved;
}

}  // namespace kv::appkit
