/*
 * Saves the device list to a binary file and reads it back. After a fixed-size header, a record is
 * six zero-terminated texts and a CR LF. Reading takes the file into a bounded buffer, parses it
 * into separate rows and changes the caller's list once the header is accepted, so a foreign file
 * leaves the list as it was. A record cut off by the end of the data stops parsing but keeps the
 * rows before it, and its line number travels back for the message.
 */
#include "core/DeviceListFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

#include "kv/platform/ProfileFile.h"

namespace kv::launcher {
namespace {

// Limits for writing, without the closing zero; with the zeros and CR LF a record takes at most
// 210 bytes. Reading has its own limit, kMaxReadTextChars.
constexpr std::size_t kShortTextChars = 15;   // tag, manufacturer, device type
constexpr std::size_t kDescriptorChars = 31;
constexpr std::size_t kLongTextChars = 63;    // address, device id
constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

// An empty text still writes its zero, which keeps the six fields countable. A 20-character tag is
// stored as 15 characters and a zero.
void AppendText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t limit) {
    const std::size_t n = std::min(text.size(), limit);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.push_back(0);
}

// Reads one zero-terminated text from `at`, keeping at most kMaxReadTextChars characters; false
// when the bytes end before its zero.
bool ReadText(std::span<const std::uint8_t> bytes, std::size_t& at, std::string& text) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto zero = std::find(begin, bytes.end(), std::uint8_t{0});
    if (zero == bytes.end()) {
        return false;
    }
    // `at` moves by the full length even when the kept text is shortened; otherwise the rest of a
    // long text would be taken for the next field.
    const std::size_t length = static_cast<std::size_t>(zero - begin);
    text.assign(begin, begin + static_cast<std::ptrdiff_t>(std::min(length, kMaxReadTextChars)));
    at += length + 1;
    return true;
}

// Moves `at` to just after the next `byte` (to the end when there is none).
void SkipPast(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint8_t byte) {
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto found = std::find(from, bytes.end(), byte);
    // At the end of the bytes this makes the parse loop stop.
    at = found == bytes.end() ? bytes.size() : static_cast<std::size_t>(found - bytes.begin()) + 1;
}

// The 1-based line of byte `at`, counted by the line feeds before it.
std::size_t LineOf(std::span<const std::uint8_t> bytes, std::size_t at) {
    return 1 + static_cast<std::size_t>(
                   std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), kLf));
}

// Compares up to the first zero, so the padding behind the header text is not checked. The size
// test comes first because first() needs that many bytes.
bool HeaderIsRight(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kDeviceListHeaderBytes) {
        return false;
    }
    const auto header = bytes.first(kDeviceListHeaderBytes);
    const auto zero = std::find(header.begin(), header.end(), std::uint8_t{0});
    return std::string_view(reinterpret_cast<const char*>(header.data()),
                            static_cast<std::size_t>(zero - header.begin())) == kDeviceListHeader;
}

}  // namespace

std::vector<std::uint8_t> DeviceListFileBytes(const std::vector<DeviceRow>& rows) {
    // The header text, zero-padded to its fixed size.
    static_assert(std::char_traits<char>::length(kDeviceListHeader) < kDeviceListHeaderBytes);
    // The zero fill supplies both terminator and padding, as copy_n takes the characters without
    // their zero.
    std::vector<std::uint8_t> out(kDeviceListHeaderBytes, 0);
    std::copy_n(kDeviceListHeader, std::strlen(kDeviceListHeader), out.begin());
    // The order of these six texts is the file format; ParseDeviceListFile has to read them in the
    // same order.
    for (const DeviceRow& row : rows) {
        AppendText(out, row.tag, kShortTextChars);
        AppendText(out, row.descriptor, kDescriptorChars);
        AppendText(out, row.address, kLongTextChars);
        AppendText(out, row.manufacturer, kShortTextChars);
        AppendText(out, row.deviceType, kShortTextChars);
        AppendText(out, row.deviceId, kLongTextChars);
        out.push_back(kCr);
        out.push_back(kLf);
    }
    return out;
}

std::optional<std::vector<DeviceRow>> ParseDeviceListFile(std::span<const std::uint8_t> bytes,
                                                          std::size_t* badLine) {
    std::size_t unused = 0;
    // Bound to a local when the caller passes null, so the code below can set it unconditionally.
    // It stays 0 unless something is wrong.
    std::size_t& line = badLine != nullptr ? *badLine : unused;
    line = 0;
    if (bytes.size() > kMaxDeviceListFileBytes || !HeaderIsRight(bytes)) {
        line = 1;
        return std::nullopt;
    }
    std::vector<DeviceRow> rows;
    std::size_t at = kDeviceListHeaderBytes;
    while (at < bytes.size()) {
        const std::size_t recordStart = at;
        DeviceRow row;
        for (std::string* text : {&row.tag, &row.descriptor, &row.address, &row.manufacturer,
                                  &row.deviceType, &row.deviceId}) {
            // The half-read row is dropped, and the line reported is the one its record starts on,
            // not where the bytes ran out.
            if (!ReadText(bytes, at, *text)) {
                line = LineOf(bytes, recordStart);
                return rows;
            }
        }
        rows.push_back(std::move(row));
        // Anything between the sixth text and the line end is passed over. With no CR left, `at`
        // goes to the end and the row just added is the last.
        SkipPast(bytes, at, kCr);
        SkipPast(bytes, at, kLf);
    }
    return rows;
}

ListFileRead ReadDeviceListFile(const std::filesystem::path& path, DeviceList& list,
                                std::size_t* badLine) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return ListFileRead::CannotOpen;
    }
    // One byte more than a list file may have, so that an oversized file is seen as one.
    std::vector<std::uint8_t> bytes(kMaxDeviceListFileBytes + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets the eof and fail bits as a matter of course, so bad() is
    // what tells a real read error.
    const bool readError = file.bad();
    // Cuts the buffer to the bytes received; the leftover zeros would otherwise parse as empty
    // texts.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    std::size_t line = 0;
    const std::optional<std::vector<DeviceRow>> rows = ParseDeviceListFile(bytes, &line);
    if (badLine != nullptr) {
        *badLine = line;
    }
    if (!rows) {
        return ListFileRead::InvalidFormat;
    }
    // From here the old rows are gone, even when the result is ReadError or Damaged: the list then
    // holds what could be read.
    list.Clear();
    for (const DeviceRow& row : *rows) {
        // Goes through the duplicate check, so a file that repeats an address and id yields one
        // row for them.
        list.AddDeviceRow(row);
    }
    // Reported ahead of Damaged, since a read that broke off can itself leave a cut-off last
    // record.
    if (readError) {
        return ListFileRead::ReadError;
    }
    return line != 0 ? ListFileRead::Damaged : ListFileRead::Read;
}

// `badLine` 0 means no line is known, and the sentence then leaves the number out.
std::string ListFileProblemText(std::string_view lead, const std::filesystem::path& path,
                                std::size_t badLine) {
    std::string text(lead);
    text += "\nThe device list file " + path.string();
    text += badLine != 0 ? " could not be read at line " + std::to_string(badLine) + "."
                         : " could not be read.";
    return text;
}

bool WriteDeviceListFile(const std::filesystem::path& path, const DeviceList& list) {
    // Beside the old file and renamed over it: a failed write leaves the old list whole.
    const std::vector<std::uint8_t> bytes = DeviceListFileBytes(list.Rows());
    // The size is passed explicitly because the content is full of zeros, and a view made from the
    // pointer alone would end at the first.
    return kv::platform::ReplaceFileContent(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace kv::launcher
