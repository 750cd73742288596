#pragma once
// Trend data files (".tre"): the signature text, the chart caption, the last sample time, the
// time span and the five channels' point lists (count - 1, then x, y, gap per point). Storing
// writes a page; loading fills a page after asking before it replaces points the page holds.
// The Open and Save commands' file work (extension, files, messages) is here too; the file
// dialogs belong to the window. Messages go through the platform notifier. UI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CFloatPT;

namespace kv::appkit {

class TrendArchive;
class TrendPageModel;

class TrendFile {
public:
    static constexpr const char* kSignature = "Orlent2Trend";
    static constexpr const char* kExtension = "tre";
    static constexpr const char* kLoadQuestion =
        "WARNING: \n\nLoading trend data file will delete all current trend data in the memory. "
        "\n\nAre you sure that you want to proceed ?";
    static constexpr const char* kPlaybackFailed =
        "Error: Unable to open and playback the saved trend data.";

    enum class LoadResult { Loaded, Cancelled, Failed };

    static std::vector<std::uint8_t> Store(const TrendPageModel& page);
    // Loads into `target`. The whole file is read and checked first: a short or inconsistent
    // file fails before the question and changes nothing of `target`.
    static LoadResult Load(std::span<const std::uint8_t> bytes, TrendPageModel& target);

    // The Save command after the dialog: written beside the old file and renamed over it; false
    // (with its message shown, the old file kept whole) when nothing was written.
    static bool SaveToPath(const TrendPageModel& page, const std::string& path);
    // The Open command after the dialog: recording of `target` stops, the file loads into it and
    // a loaded history is shown from its newest end. False when nothing was loaded (a file that
    // fails leaves `target` recording as before).
    static bool OpenFromPath(const std::string& path, TrendPageModel& target);

    // True when the path's extension is "tre" in any case.
    static bool HasTrendExtension(const std::string& path);

private:
    static bool ReadPoints(TrendArchive& archive, std::vector<CFloatPT>& points);
};

}  // namespace kv::appkit
