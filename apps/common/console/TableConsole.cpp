#include "console/TableConsole.h"

#include <cstring>

#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "helpers/PaddedText.h"
#include "kv/hartio/CmdCtrlBlock.h"

namespace kv::appkit {

namespace {

constexpr int kCmdWriteMessage = 17;
constexpr int kCmdWriteTagData = 18;
constexpr int kCmdWriteAssembly = 19;
constexpr int kCmdReadCustom = 211;
constexpr int kRequestStopped = 2;
constexpr int kSearchAnswered = 1;

std::string FieldText(std::span<const char> field) {
    return std::string(field.data(), strnlen(field.data(), field.size()));
}

}  // namespace

int RequestTagData(const TableConsoleHooks& hooks, std::span<char> tag, std::span<char> descriptor,
                   std::span<std::uint8_t, 3> date) {
    if (!hooks.inputTagData) {
        return kRequestStopped;
    }
    const ConsoleTagData preset{FieldText(tag), FieldText(descriptor), date[0], date[1], date[2]};
    const std::optional<ConsoleTagData> data = hooks.inputTagData(preset);
    if (!data) {
        return kRequestStopped;
    }
    kv::devframework::CopyUpperPadded(data->tag, tag);
    kv::devframework::CopyUpperPadded(data->descriptor, descriptor);
    date[0] = data->day;
    date[1] = data->month;
    date[2] = data->year;
    return kConsoleSend;
}

bool TagSearchAnswered(const CmdCtrlBlock& block) {
    return block.m_Status == kSearchAnswered && ((block.m_RspWord >> 8) & 0xFF) == 0;
}

std::optional<std::string> RunTableConsoleLine(std::string_view line,
                                               const TableConsoleProgram& program,
                                               const TableConsoleHooks& hooks) {
    HartConsoleOptions options;
    options.caption = program.caption;
    options.tagGuard = program.tagGuard;
    options.requestValues = [&program](const ConsoleLine& l, CmdCtrlBlock& block) {
        return program.prepare ? program.prepare(l.command, block) : kConsoleSend;
    };
    options.send = [&program](const ConsoleLine& l, CmdCtrlBlock& block) {
        program.send(l.command, block);
        block.m_Cmd = l.command;
    };
    int answered = -1;
    options.afterAnswer = [&program, &answered](const ConsoleLine& l) {
        if (program.postProcess) {
            program.postProcess(l.command);
        }
        answered = l.command;
    };
    options.formatResponse = [&program](const ConsoleLine&, const CmdCtrlBlock& block) {
        return program.format ? program.format(block) : std::string();
    };
    std::optional<std::string> text = RunConsoleLine(line, options);
    // After an answered request, once its text is ready: the pages, or the curve of 211.
    if ((answered == kCmdWriteMessage || answered == kCmdWriteTagData ||
         answered == kCmdWriteAssembly) &&
        hooks.refreshPages) {
        hooks.refreshPages();
    }
    if (answered == kCmdReadCustom && hooks.showCustomCurve &&
        (!program.keepsCustomCurve || program.keepsCustomCurve())) {
        hooks.showCustomCurve();
    }
    return text;
}

void SetConsoleDialogs(TableConsoleHooks& hooks, QWidget* parent) {
    hooks.inputText = [parent](const std::string& prompt) -> std::optional<std::string> {
        CInputValueDlg dialog(parent);
        dialog.m_Prompt = prompt;
        dialog.SetTextMode(true);
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.m_Text;
    };
    hooks.inputInteger = [parent](const std::string& prompt) -> std::optional<std::int32_t> {
        CInputValueDlg dialog(parent);
        dialog.m_Prompt = prompt;
        dialog.m_ValueType = CInputValueDlg::kIntegerType;
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.m_IntValue;
    };
    hooks.inputTagData = [parent](const ConsoleTagData& preset) -> std::optional<ConsoleTagData> {
        CInputTagDataDlg dialog(parent);
        dialog.m_Tag = preset.tag;
        dialog.m_Descriptor = preset.descriptor;
        dialog.m_Day = preset.day;
        dialog.m_Month = preset.month;
        dialog.m_Year = preset.year;
        dialog.m_UseCallerDate = true;
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return ConsoleTagData{dialog.m_Tag, dialog.m_Descriptor, dialog.m_Day, dialog.m_Month,
                              dialog.m_Year};
    };
}

}  // namespace kv::appkit
