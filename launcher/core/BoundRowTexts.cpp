/*
 * Copies row texts into fixed character arrays, cut to fit and zero-filled.
 */
#include "core/BoundRowTexts.h"

#include <algorithm>
#include <array>
#include <string>

#include "connections/MuxParameters.h"
#include "core/DeviceList.h"

namespace kv::launcher {
namespace {

template <std::size_t N>
void CopyBounded(const std::string& text, std::array<char, N>& out) {
    // One place stays free for the terminator: an array of 9 takes at most 8 characters.
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, out.begin());
    // Filling the whole rest also removes what a longer earlier text left.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), '\0');
}

}  // namespace

void CopyRowTextsToBound(const DeviceRow& row, kv::devframework::MuxParameters& bound) {
    CopyBounded(row.tag, bound.Tag);
    CopyBounded(row.descriptor, bound.Descriptor);
}

}  // namespace kv::launcher
