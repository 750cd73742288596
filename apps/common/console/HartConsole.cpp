#include "console/HartConsole.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "kv/hartcmds/support/CKvDbException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/FrameworkLog.h"

namespace kv::appkit {

namespace {

constexpr int kStatusAnswered = 1;

// The decimal number at `at` (advanced past it), or nothing.
std::optional<int> Number(std::string_view text, std::size_t& at) {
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

void ReportFailure(CKvDbException& error, const HartConsoleOptions& options) {
    const std::string text = "Failure during Connect:\n" + error.GetErrorMessage();
    kv::devframework::FrameworkLog(kLogError, "%s", text.c_str());
    if (!error.IsReported()) {
        kv::platform::GetNotifier().MessageBox(text, options.caption, MB_OK);
    }
    error.SetReported(true);
}

// Puts the guarded bytes back when the line's run ends, however it ends.
class TagRestore {
public:
    TagRestore(const std::optional<ConsoleTagGuard>& guard, const ConsoleLine& line) {
        if (guard && guard->command == line.command) {
            m_tag = guard->tag;
            m_saved.assign(m_tag.begin(), m_tag.end());
        }
    }
    ~TagRestore() { std::copy(m_saved.begin(), m_saved.end(), m_tag.begin()); }
    TagRestore(const TagRestore&) = delete;
    TagRestore& operator=(const TagRestore&) = delete;

    bool Guards() const { return !m_tag.empty(); }

private:
    std::span<std::uint8_t> m_tag;
    std::vector<std::uint8_t> m_saved;
};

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

std::string FillProgramText(const char* symbol, std::initializer_list<std::string> values) {
    const std::string_view format = kv::rc::ProgramText(symbol);
    std::string text;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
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
    bool tagSearch = false;
    {
        // The bound tag is the device's again before the host's work after the exchange.
        const TagRestore restore(options.tagGuard, *line);
        tagSearch = restore.Guards();
        const int request =
            options.requestValues ? options.requestValues(*line, block) : kConsoleSend;
        if (request == kConsoleRefused) {
            return std::string(kConsoleNotSupported);
        }
        if (request != kConsoleSend) {
            return std::nullopt;
        }
        try {
            HartLockGuard lock(options.lock);
            options.send(*line, block);
        } catch (CKvDbException& error) {
            // The lock is released before the box.
            if (options.failure) {
                return options.failure(error, block);
            }
            ReportFailure(error, options);
        }
    }
    if (block.m_Status != kStatusAnswered) {
        if (tagSearch && options.formatResponse) {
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
