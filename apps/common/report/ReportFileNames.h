#pragma once
// Names of files that carry outside text (a device tag) and a time. The text is reduced to safe
// file-name characters so that it cannot name another folder, and the time fields are zero-padded
// so that files made within one day do not overwrite each other.

#include <ctime>
#include <string>
#include <string_view>

namespace kv::appkit {

// Surrounding blanks dropped; every character but letters, digits, '-' and '_' becomes '_'.
std::string SafeFileNamePart(std::string_view text);

// The safe text followed by year, month, day, hour, minute and second ("%04d%02d%02d%02d%02d%02d").
std::string TimeStampedName(std::string_view text, const std::tm& time);

}  // namespace kv::appkit
