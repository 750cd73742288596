/*
 * Turns one line of console text into a HART request and gives back the text for the reply box.
 * RunConsoleLine parses the line, lets the host's request hook store values, sends under the HART
 * lock, and then picks the failure text or the host's formatted answer. For a guarded tag search
 * it overwrites bound variables for a while, and two KeptBytes scopes undo that: the inner one
 * restores the tag right after the exchange, the outer one restores the reply's variables once the
 * text exists. TagSearchReplyBytes supplies the list for the outer scope, and FillProgramText
 * builds texts for the hosts' hooks.
 */
#include "console/HartConsole.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "hart/NoWaitBlock.h"
#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

// Any other status after the exchange takes the failure path of RunConsoleLine.
constexpr int kStatusAnswered = 1;

// The decimal number at `at` (advanced past it), or nothing.
std::optional<int> Number(std::string_view text, std::size_t& at) {
    // At most nine digits are read, so the value stays at or below 999999999 and cannot overflow
    // an int. A tenth digit is left at `at` for the caller.
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0 &&
           at - start < 9) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == start) {
        return std::nullopt;
    }
    return value;
}

// Every failure is logged, but the box appears only for an exception not yet marked as reported.
// Marking it afterwards keeps a later handler that tests the same flag from showing it twice.
void ReportFailure(CKvDbException& error, const HartConsoleOptions& options) {
    const std::string text = "Failure during Connect:\n" + error.GetErrorMessage();
    kv::devframework::FrameworkLog(kLogError, "%s", text.c_str());
    if (!error.IsReported()) {
        kv::platform::GetNotifier().MessageBox(text, options.caption, MB_OK);
    }
    error.SetReported(true);
}

// The variables Read ID by Tag's reply binds, with the widths the programs bind them with.
struct ReplyVariable {
    std::string_view name;
    std::size_t width;
};
// Names and widths must agree with the program's variables: a width that is too large would save
// and overwrite bytes of a neighbour. DeviceID is the only one wider than a byte.
constexpr std::array<ReplyVariable, 10> kTagSearchReply{{{"Dummy", 1},
                                                         {"MfgID", 1},
                                                         {"DeviceType", 1},
                                                         {"Preambles", 1},
                                                         {"CmdRev", 1},
                                                         {"TXRev", 1},
                                                         {"SWRev", 1},
                                                         {"HWRev", 1},
                                                         {"Flags", 1},
                                                         {"DeviceID", 4}}};

// Puts the kept bytes back when the scope ends, however it ends.
class KeptBytes {
public:
    // Copies the bytes at once, so the object must be built before anything writes to the fields.
    // The memory behind the spans has to outlive it, because the destructor writes there.
    explicit KeptBytes(const std::vector<std::span<std::uint8_t>>& fields) : m_fields(fields) {
        for (const std::span<std::uint8_t> field : m_fields) {
            m_saved.emplace_back(field.begin(), field.end());
        }
    }
    ~KeptBytes() {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            std::copy(m_saved[i].begin(), m_saved[i].end(), m_fields[i].begin());
        }
    }
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

private:
    std::vector<std::span<std::uint8_t>> m_fields;
    std::vector<std::vector<std::uint8_t>> m_saved;
};

// The guard of `line`, when it is the guarded search.
const ConsoleTagGuard* SearchGuard(const HartConsoleOptions& options, const ConsoleLine& line) {
    // The pointer refers into `options`, so it is valid only as long as they are. A guard for 11
    // is ignored on a line that names 13.
    return options.tagGuard && options.tagGuard->command == line.command ? &*options.tagGuard
                                                                         : nullptr;
}

}  // namespace

std::optional<ConsoleLine> ParseConsoleLine(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && line[at] == ' ') {
        ++at;
    }
    const std::optional<int> command = Number(line, at);
    if (!command) {
        return std::nullopt;
    }
    // "031, 774 Read Network ID" gives 31 here; the comma and the blank are skipped and 774
    // becomes the sub-command. With "031, Read" no digit follows, so the sub-command stays -1.
    ConsoleLine parsed{*command, -1};
    if (at < line.size() && line[at] == ',') {
        ++at;
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        if (const std::optional<int> sub = Number(line, at)) {
            parsed.subCommand = *sub;
        }
    }
    return parsed;
}

std::vector<std::span<std::uint8_t>> TagSearchReplyBytes(
    const std::function<std::uint8_t*(std::string_view name)>& bytesOf) {
    std::vector<std::span<std::uint8_t>> bytes;
    for (const ReplyVariable& variable : kTagSearchReply) {
        // The pointer from `bytesOf` is used untested, so it must find every name of the table.
        bytes.emplace_back(bytesOf(variable.name), variable.width);
    }
    return bytes;
}

std::string FillProgramText(const char* symbol, std::initializer_list<std::string> values) {
    const std::string_view format = kv::rc::ProgramText(symbol);
    std::string text;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                // With one value, "%s of %s" becomes "A of ": the second "%s" is still dropped
                // from the text. Surplus values are ignored, and a lone "%" is copied as it
                // stands.
                if (value != values.end()) {
                    text += *value++;
                }
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

std::optional<std::string> RunConsoleLine(std::string_view text,
                                          const HartConsoleOptions& options) {
    const std::optional<ConsoleLine> line = ParseConsoleLine(text);
    if (!line) {
        return std::nullopt;
    }
    CmdCtrlBlock block(true, 1, 1);
    const ConsoleTagGuard* search = SearchGuard(options, *line);
    // The reply's identity is the connected device's again after the line's text is made.
    const KeptBytes reply(search != nullptr ? search->reply
                                            : std::vector<std::span<std::uint8_t>>());
    {
        // The bound tag is the device's again before the host's work after the exchange.
        const KeptBytes tag(search != nullptr ? std::vector{search->tag}
                                              : std::vector<std::span<std::uint8_t>>());
        // The hook runs after both copies are made, since it may already write the search text
        // into the bound tag.
        const int request =
            options.requestValues ? options.requestValues(*line, block) : kConsoleSend;
        if (request == kConsoleRefused) {
            return std::string(kConsoleNotSupported);
        }
        // The early returns also pass through both destructors, so a stopped search leaves the tag
        // as it was.
        if (request != kConsoleSend) {
            return std::nullopt;
        }
        try {
            HartLockGuard lock(options.lock);
            // `send` is the one hook called without a test for absence, so each host must set it.
            options.send(*line, block);
        } catch (CKvDbException& error) {
            // The lock is released before the box.
            if (options.failure) {
                // The hook's text is made before the inner scope ends, so a failure text that
                // reads the bound tag during a search still sees the typed one.
                return options.failure(error, block);
            }
            ReportFailure(error, options);
        }
    }
    if (block.m_Status != kStatusAnswered) {
        // No device answering the tag is the search's outcome; any other failure is one.
        if (search != nullptr && block.m_Status == kBlockNoReply && options.formatResponse) {
            return options.formatResponse(*line, block);
        }
        return std::string(kConsoleFailed);
    }
    if (options.afterAnswer) {
        options.afterAnswer(*line);
    }
    return options.formatResponse ? options.formatResponse(*line, block) : std::string();
}

}  // namespace kv::appkit
