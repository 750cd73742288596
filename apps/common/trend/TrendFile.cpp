/*
 * Stores a trend page as file bytes, loads such bytes back into a page, and wraps both in the work
 * of opening and saving files. Loading parses into local variables first and touches the page only
 * once the whole input has been read. The page's recording flag is shared between opening and
 * loading: opening switches it off, and the outcome decides whether it comes back. Failures are
 * shown to the user through the notifier and returned as false.
 */
#include "trend/TrendFile.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>

#include "datafile/FileReplacement.h"
#include "datafile/KeyedDataFile.h"
#include "kv/platform/Notifier.h"
#include "trend/TrendArchive.h"
#include "trend/TrendPageModel.h"

namespace kv::appkit {

namespace {

constexpr unsigned kDefaultButton2 = 0x100;  // MB_DEFBUTTON2: No is the default answer
// Two floats and one 32-bit gap, as Store writes them; a new field in a point must change this
// too.
constexpr std::size_t kPointBytes = 12;

// Formats twice: the first pass may cut the text at 64 bytes but still returns the full length,
// which sizes the string for the second. The format must take exactly one string.
void Tell(const TrendPageModel& page, const char* format, const std::string& path) {
    char text[64];
    const int needed = std::snprintf(text, sizeof text, format, path.c_str());
    std::string message(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    std::snprintf(message.data(), message.size() + 1, format, path.c_str());
    kv::platform::GetNotifier().MessageBox(message, page.MessageCaption(), MB_OK | MB_ICONERROR);
}

}  // namespace

bool TrendFile::HasTrendExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "a.tre/run" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return false;
    }
    const std::string extension = path.substr(dot + 1);
    if (extension.size() != 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = extension[i];
        // Only ASCII letters are folded, so the result does not depend on the locale: "run.TRE"
        // passes.
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kExtension[i]) {
            return false;
        }
    }
    return true;
}

// The order of the writes is the file format, and Load must read in the same order.
std::vector<std::uint8_t> TrendFile::Store(const TrendPageModel& page) {
    TrendArchive archive;
    archive.WriteString(kSignature);
    archive.WriteString(page.m_chartCaption);
    archive.WriteFloat(page.m_lastSampleTime);
    archive.WriteInt32(page.m_timeSpan);
    for (const auto& points : page.m_points) {
        // The index of the last point is stored, so an empty channel is written as -1 and three
        // points as 2.
        archive.WriteInt32(static_cast<std::int32_t>(points.size()) - 1);
        for (const CFloatPT& point : points) {
            archive.WriteFloat(point.x);
            archive.WriteFloat(point.y);
            archive.WriteInt32(point.gap);
        }
    }
    return archive.Bytes();
}

// Reads one point list; the count is checked against the bytes left before anything is taken.
bool TrendFile::ReadPoints(TrendArchive& archive, std::vector<CFloatPT>& points) {
    std::int32_t last = 0;
    // -1 is the valid empty list; anything lower cannot be a count.
    if (!archive.ReadInt32(last) || last < -1) {
        return false;
    }
    // Widened to 64 bits before adding one, because the largest 32-bit value would overflow.
    const auto count = static_cast<std::size_t>(static_cast<std::int64_t>(last) + 1);
    // Dividing the bytes left avoids multiplying an untrusted count. With 30 bytes left, at most
    // two points fit, so a count of 3 fails before any memory is reserved.
    if (count > archive.Remaining() / kPointBytes) {
        return false;
    }
    try {
        points.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            CFloatPT point;
            if (!archive.ReadFloat(point.x) || !archive.ReadFloat(point.y) ||
                !archive.ReadInt32(point.gap)) {
                return false;
            }
            points.push_back(point);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

TrendFile::LoadResult TrendFile::Load(std::span<const std::uint8_t> bytes,
                                      TrendPageModel& target) {
    // The whole file is read and checked before the question, and before anything of the live
    // trend is cleared: a file that is cut short or inconsistent changes nothing (a trend loaded
    // before stays loaded).
    TrendArchive archive(bytes);
    std::string signature;
    std::string caption;
    float lastSampleTime = 0.0f;
    std::int32_t span = 0;
    std::array<std::vector<CFloatPT>, kTrendChannelCount> points;
    // The reads run left to right and stop at the first failure, so their order must match Store.
    // A span shorter than the page's window is also refused.
    if (!archive.ReadString(signature) || !archive.ReadString(caption) ||
        !archive.ReadFloat(lastSampleTime) || !archive.ReadInt32(span) ||
        span < static_cast<std::int32_t>(target.m_window)) {
        return LoadResult::Failed;
    }
    for (std::vector<CFloatPT>& channel : points) {
        if (!ReadPoints(archive, channel)) {
            return LoadResult::Failed;
        }
    }
    // Parsing has succeeded by now, so these flags change only for a readable file. If the user
    // then declines, the loaded flag stays false.
    target.m_loaded = false;
    target.m_loadCancelled = false;
    if (target.HasPoints()) {
        // Set only while the answer is awaited, so other code can tell that the question is
        // showing.
        target.m_questionOpen = true;
        const int answer = kv::platform::GetNotifier().MessageBox(
            kLoadQuestion, target.MessageCaption(), MB_YESNO | MB_ICONWARNING | kDefaultButton2);
        target.m_questionOpen = false;
        // Any answer other than Yes counts as a refusal: the points stay and recording is switched
        // on, whatever it was before.
        if (answer != IDYES) {
            target.m_loadCancelled = true;
            target.m_recording = true;
            return LoadResult::Cancelled;
        }
    }
    // The old display state is cleared before the file's values are assigned, so clearing cannot
    // wipe them.
    target.ClearDisplayState();
    target.m_chartCaption = std::move(caption);
    target.m_lastSampleTime = lastSampleTime;
    target.m_timeSpan = span;
    target.m_points = std::move(points);
    target.m_loaded = true;
    return LoadResult::Loaded;
}

bool TrendFile::SaveToPath(const TrendPageModel& page, const std::string& path) {
    if (!HasTrendExtension(path)) {
        Tell(page, "Error: Failed to save trend data file %s with wrong extention.", path);
        return false;
    }
    const std::vector<std::uint8_t> bytes = Store(page);
    try {
        // The view points into the byte vector, which must live until the write returns.
        WriteWholeFile(std::filesystem::absolute(path),
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const DataFileWriteError&) {
        Tell(page, "Error: Unable to write file %s. The old file is kept.", path);
        return false;
    }
    return true;
}

bool TrendFile::OpenFromPath(const std::string& path, TrendPageModel& target) {
    if (!HasTrendExtension(path)) {
        Tell(target, "Error: Failed to open trend data file %s with wrong extention.", path);
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Tell(target, "Error: Unable to open file %s.", path);
        return false;
    }
    // The file is read into memory in full, since Load needs a span that outlives its archive.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    // Remembered for a failed load only; after a successful one, this method does not switch
    // recording back on.
    const bool recording = target.m_recording;
    target.m_recording = false;
    const LoadResult result = Load(bytes, target);
    if (result == LoadResult::Loaded) {
        // A page that is not initialized yet receives the data but no scroll reset.
        if (target.IsInitialized()) {
            target.ResetScrollRange();
        }
        return true;
    }
    // A cancelled load skips this block: Load has already set the recording flag, and no error is
    // shown.
    if (result == LoadResult::Failed) {
        // The live trend is as it was, recording included.
        target.m_recording = recording;
        kv::platform::GetNotifier().MessageBox(kPlaybackFailed, target.MessageCaption(),
                                               MB_OK | MB_ICONERROR);
    }
    return false;
}

}  // namespace kv::appkit
