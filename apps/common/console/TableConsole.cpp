/*
 * Runs a console line for programs whose HART commands are driven by tables of bound variables, on
 * top of RunConsoleLine. RunTableConsoleLine wires the program's rules and the dialogs into its
 * hooks: a request is prepared by storing the typed values in the bound fields, sent, and answered
 * with a text read from those same fields. Because a write puts its values there before the device
 * has agreed, WrittenFieldsSnapshot keeps the old bytes and restores them unless the response was
 * good. Pages and the custom curve are refreshed last, when the fields are settled. The remaining
 * functions supply the standard list, the reply texts and the dialogs.
 */
#include "console/TableConsole.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/LibraryText.h"
#include "dialogs/CInputTagDataDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "helpers/HartDate.h"
#include "helpers/PaddedText.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::appkit {

namespace {

constexpr int kCmdWriteMessage = 17;
constexpr int kCmdWriteTagData = 18;
constexpr int kCmdWriteAssembly = 19;
constexpr int kCmdReadCustom = 211;
// Differs from both kConsoleSend and kConsoleRefused, so RunConsoleLine sends nothing and the
// reply box keeps its text.
constexpr int kRequestStopped = 2;
constexpr int kSearchAnswered = 1;

// A bound field may be filled to its last character with no terminator, as with an eight-character
// tag, so the search for the end stops at the field's width.
std::string FieldText(std::span<const char> field) {
    return std::string(field.data(), strnlen(field.data(), field.size()));
}

std::string ProgramString(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

constexpr int kCmdReadIdentity = 0;
constexpr int kCmdReadIdByTag = 11;
constexpr int kCmdReadMessage = 12;
constexpr int kCmdReadTagData = 13;
constexpr int kCmdReadAssembly = 16;
constexpr int kWriteAccessLevel = 2;
constexpr std::int32_t kAssemblyMax = 16777215;  // 24 bits
constexpr std::size_t kTagChars = 8;
constexpr std::size_t kDescriptorChars = 16;
constexpr std::size_t kMessageChars = 32;
constexpr std::size_t kDateBytes = 3;
constexpr std::size_t kAssemblyBytes = 4;

// The width is taken on trust: the variable found by `boundBytes` must have at least that many
// bytes.
std::span<char> BoundText(const ConsoleStandardRequests& standard, std::string_view name,
                          std::size_t width) {
    return std::span<char>(reinterpret_cast<char*>(standard.boundBytes(name)), width);
}

// The bound fields a write of the console binds, as they were before its request.
struct WrittenField {
    const char* name;
    std::size_t width;
};

// Each write that PrepareStandardRequest stores values for must be listed here with the same names
// and widths, or a rejected write would leave its values in the program. The arrays are static
// because the returned span refers to them. Other commands give an empty span, so nothing is
// saved.
std::span<const WrittenField> FieldsWrittenBy(int command) {
    static constexpr WrittenField kMessage[] = {{"Message", kMessageChars}};
    static constexpr WrittenField kTagData[] = {
        {"Tag", kTagChars}, {"Descriptor", kDescriptorChars}, {"Date", kDateBytes}};
    static constexpr WrittenField kAssembly[] = {{"AssyNumber", kAssemblyBytes}};
    switch (command) {
        case kCmdWriteMessage:
            return kMessage;
        case kCmdWriteTagData:
            return kTagData;
        case kCmdWriteAssembly:
            return kAssembly;
        default:
            return {};
    }
}

// Puts the fields a write binds back as they were unless the device took the write (also when
// the run stops, fails or throws).
class WrittenFieldsSnapshot {
public:
    // Must be built before the request is prepared, as it copies the fields at that moment.
    // Without standard requests or `boundBytes` it stays empty and the destructor has nothing to
    // do.
    WrittenFieldsSnapshot(const ConsoleStandardRequests* standard, int command) {
        if (standard == nullptr || !standard->boundBytes) {
            return;
        }
        for (const WrittenField& field : FieldsWrittenBy(command)) {
            std::uint8_t* bytes = standard->boundBytes(field.name);
            m_saved.push_back({std::span<std::uint8_t>(bytes, field.width),
                               std::vector<std::uint8_t>(bytes, bytes + field.width)});
        }
    }
    ~WrittenFieldsSnapshot() {
        if (m_taken) {
            return;
        }
        for (const Saved& saved : m_saved) {
            std::copy(saved.before.begin(), saved.before.end(), saved.field.begin());
        }
    }
    WrittenFieldsSnapshot(const WrittenFieldsSnapshot&) = delete;
    WrittenFieldsSnapshot& operator=(const WrittenFieldsSnapshot&) = delete;
    // Call this only after a good response; from then on the new values in the fields are kept.
    void Taken() { m_taken = true; }

private:
    struct Saved {
        std::span<std::uint8_t> field;
        std::vector<std::uint8_t> before;
    };
    std::vector<Saved> m_saved;
    bool m_taken = false;
};

// Gets the user's input for the standard commands that need it and stores it in the bound fields.
// An empty result means that the command needs no input here, which the caller turns into a send.
std::optional<int> PrepareStandardRequest(int command, CmdCtrlBlock& block,
                                          const TableConsoleHooks& hooks,
                                          const std::string& caption,
                                          const ConsoleStandardRequests& standard) {
    // Without a `userLevel` hook nobody counts as a writer, so the three writes are refused.
    const bool writer = standard.userLevel && standard.userLevel() >= kWriteAccessLevel;
    switch (command) {
        case kCmdReadIdByTag: {
            // A device with another tag does not answer: no failure box for that.
            block.m_ShowErrors = 0;
            const std::optional<std::string> tag =
                hooks.inputText ? hooks.inputText(ProgramString("sHC7")) : std::nullopt;
            if (!tag) {
                // A missing hook and a cancelled dialog look the same here: both end the run
                // without a message.
                return kRequestStopped;
            }
            // The typed tag takes the place of the connected device's tag. Putting that back is
            // the work of the program's tag guard, not of the snapshot, which does not cover
            // command 11.
            kv::devframework::CopyUpperPadded(*tag, BoundText(standard, "Tag", kTagChars));
            return kConsoleSend;
        }
        case kCmdWriteMessage: {
            // The access level is tested before the prompt, so a user without it is not asked for
            // a text that could not be sent.
            if (!writer) {
                return RefuseConsoleRequest(caption, "sGen1");
            }
            const std::optional<std::string> text =
                hooks.inputText ? hooks.inputText(ProgramString("sHC6a")) : std::nullopt;
            if (!text) {
                return kRequestStopped;
            }
            kv::devframework::CopyUpperPadded(*text, BoundText(standard, "Message", kMessageChars));
            return kConsoleSend;
        }
        case kCmdWriteTagData:
            if (!writer) {
                return RefuseConsoleRequest(caption, "sGen1");
            }
            // The three spans are the bound fields themselves, so an accepted dialog writes
            // straight into the request's source.
            return RequestTagData(
                hooks, BoundText(standard, "Tag", kTagChars),
                BoundText(standard, "Descriptor", kDescriptorChars),
                std::span<std::uint8_t, kDateBytes>(standard.boundBytes("Date"), kDateBytes));
        case kCmdWriteAssembly: {
            if (!writer) {
                return RefuseConsoleRequest(caption, "sGen1");
            }
            const std::optional<std::int32_t> value =
                hooks.inputInteger ? hooks.inputInteger(ProgramString("sHC11a")) : std::nullopt;
            if (!value) {
                return kRequestStopped;
            }
            // Both ends are tested before the cast, since -1 would otherwise become 4294967295. 0
            // and 16777215 pass, 16777216 is refused.
            if (*value < 0 || *value > kAssemblyMax) {
                return RefuseConsoleRequest(caption, standard.assemblyRangeSymbol);
            }
            const auto assembly = static_cast<std::uint32_t>(*value);
            // Copies four bytes in the machine's own byte order; memcpy is used because the bound
            // bytes need not be aligned for an integer.
            std::memcpy(standard.boundBytes("AssyNumber"), &assembly, sizeof assembly);
            return kConsoleSend;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

int RequestTagData(const TableConsoleHooks& hooks, std::span<char> tag, std::span<char> descriptor,
                   std::span<std::uint8_t, 3> date) {
    if (!hooks.inputTagData) {
        return kRequestStopped;
    }
    // The dialog starts from the values now bound. They are copied into the preset, so nothing is
    // written to the fields until the user accepts.
    const ConsoleTagData preset{FieldText(tag), FieldText(descriptor), date[0], date[1], date[2]};
    const std::optional<ConsoleTagData> data = hooks.inputTagData(preset);
    if (!data) {
        return kRequestStopped;
    }
    kv::devframework::CopyUpperPadded(data->tag, tag);
    kv::devframework::CopyUpperPadded(data->descriptor, descriptor);
    // The bytes lie in the order day, month, year, the order in which StandardReplyText reads them
    // back.
    date[0] = data->day;
    date[1] = data->month;
    date[2] = data->year;
    return kConsoleSend;
}

// Returns the stopped value and not kConsoleRefused: the box has already told the user why, so the
// reply text is left alone instead of changing to "Not Supported".
int RefuseConsoleRequest(const std::string& caption, const char* symbol) {
    (void)kv::platform::GetNotifier().MessageBox(ProgramString(symbol), caption, MB_OK);
    return kRequestStopped;
}

std::string ConsoleIdentityText(
    const std::function<std::uint8_t*(std::string_view name)>& boundBytes, int hardwareRevision) {
    // The pointer is dereferenced at once, so every name used below must be known to `boundBytes`.
    const auto byte = [&boundBytes](std::string_view name) -> int { return *boundBytes(name); };
    std::uint32_t deviceId = 0;
    // The ID is read as a four-byte integer in the machine's byte order, through memcpy for the
    // same alignment reason as the assembly number.
    std::memcpy(&deviceId, boundBytes("DeviceID"), sizeof deviceId);
    // Values are matched to conversions by position alone, so their order here must follow the
    // text. The hardware revision is the caller's number; the others come from the bound bytes.
    return FillLibraryText(
        kv::rc::ProgramText("sHC1"),
        {byte("MfgID"), byte("DeviceType"), byte("Preambles"), byte("CmdRev"), byte("TXRev"),
         byte("SWRev"), hardwareRevision, byte("Flags"), static_cast<long long>(deviceId)});
}

// Status 1 alone is not enough: the high byte of the response word must be zero too. A word of
// 0x0040 counts as answered, 0x0500 does not.
bool TagSearchAnswered(const CmdCtrlBlock& block) {
    return block.m_Status == kSearchAnswered && ((block.m_RspWord >> 8) & 0xFF) == 0;
}

// The lines in the order every table-driven console lists them.
std::vector<std::string> StandardConsoleLines(std::initializer_list<const char*> own,
                                              std::initializer_list<const char*> universal) {
    // Keep this list in ascending command order; the merge below finds its place by the first
    // number that is not smaller.
    std::vector<std::string> lines = {
        "000 Read Identifier",
        "001 Read Primary Variable",
        "002 Read Current",
        "003 Read All Variables",
        "011 Read ID from Tag",
        "012 Read Message",
        "013 Read Tag & Descriptor",
        "016 Read Assembly Number",
        "017 Write Message",
        "018 Write Tag & Descriptor",
        "019 Write Final Assembly",
        "038 Reset Configuration Changed Flag",
    };
    const auto commandOf = [](std::string_view line) {
        const std::optional<ConsoleLine> parsed = ParseConsoleLine(line);
        return parsed ? parsed->command : -1;
    };
    // A line whose command is already listed replaces that entry, and a new one goes in before the
    // next higher number: a "014" line lands between 013 and 016. A line without a number counts
    // as -1 and goes to the front.
    for (const char* line : universal) {
        const int command = commandOf(line);
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& listed) {
            return commandOf(listed) >= command;
        });
        if (at != lines.end() && commandOf(*at) == command) {
            *at = line;
        } else {
            lines.insert(at, line);
        }
    }
    // The program's own lines follow as given, neither sorted nor checked against the commands
    // above them.
    lines.insert(lines.end(), own.begin(), own.end());
    return lines;
}

// Gives the text for the standard read commands and nothing for the others, so that the caller can
// format those itself. The values come from the bound variables, so it must run while they still
// hold the answer.
std::optional<std::string> StandardReplyText(const CmdCtrlBlock& block,
                                             const ConsoleBoundReader& bound) {
    // RunTableConsoleLine stores the command number in the block after the send.
    switch (block.m_Cmd) {
        case kCmdReadIdentity:
            return bound.identity();
        case kCmdReadIdByTag:
            // After a search the identity shown is that of the device found, because the guard
            // restores the connected one's only after this text is made.
            return TagSearchAnswered(block) ? bound.identity() : ProgramString("sHC500");
        case kCmdReadMessage:
            return FillLibraryText(kv::rc::ProgramText("sHC6"), {bound.text("Message")});
        case kCmdReadTagData: {
            const std::uint8_t* date = bound.bytes("Date");
            return FillLibraryText(kv::rc::ProgramText("sHC10"),
                                   {bound.text("Tag"), bound.text("Descriptor"),
                                    kv::devframework::FormatHartDate(date[0], date[1], date[2])});
        }
        case kCmdReadAssembly:
            return FillLibraryText(kv::rc::ProgramText("sHC11"), {bound.assembly()});
        default:
            return std::nullopt;
    }
}

std::optional<std::string> RunTableConsoleLine(std::string_view line,
                                               const TableConsoleProgram& program,
                                               const TableConsoleHooks& hooks) {
    // The hooks below capture locals and parameters by reference. That holds because `options` is
    // used only within this call.
    HartConsoleOptions options;
    options.caption = program.caption;
    options.tagGuard = program.tagGuard;
    options.requestValues = [&program, &hooks](const ConsoleLine& l, CmdCtrlBlock& block) {
        // The program's own rule comes first. Any result other than send is passed on unchanged,
        // so a command it refuses opens no dialog.
        const int rule = program.prepare ? program.prepare(l.command, block) : kConsoleSend;
        if (rule != kConsoleSend || !program.standard) {
            return rule;
        }
        return PrepareStandardRequest(l.command, block, hooks, program.caption, *program.standard)
            .value_or(kConsoleSend);
    };
    // Separate from `answered`: a reply can arrive with status 1 while IsResponseOk is false. The
    // after-answer work then still runs, but the written fields go back to their old values.
    bool taken = false;
    options.send = [&program, &taken](const ConsoleLine& l, CmdCtrlBlock& block) {
        program.send(l.command, block);
        // If the send throws, neither this line nor the next is reached, so `taken` stays false
        // and the fields are restored.
        block.m_Cmd = l.command;
        taken = block.IsResponseOk();
    };
    // -1 matches no command, so a stopped or failed run refreshes nothing below.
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
    std::optional<std::string> text;
    {
        // The line is parsed here as well because the snapshot needs the command before
        // RunConsoleLine starts its request hook. A line without a command gives -1, for which
        // nothing is saved.
        const std::optional<ConsoleLine> parsed = ParseConsoleLine(line);
        WrittenFieldsSnapshot written(program.standard ? &*program.standard : nullptr,
                                      parsed ? parsed->command : -1);
        text = RunConsoleLine(line, options);
        // An exception leaving RunConsoleLine skips this, and the snapshot's destructor puts the
        // old bytes back on the way out.
        if (taken) {
            written.Taken();
        }
    }
    // After an answered request, once its text is ready: the pages, or the curve of 211.
    if ((answered == kCmdWriteMessage || answered == kCmdWriteTagData ||
         answered == kCmdWriteAssembly) &&
        hooks.refreshPages) {
        // The snapshot's scope has closed by now, so the pages read the new values of an accepted
        // write or the restored old ones.
        hooks.refreshPages();
    }
    // A program without the `keepsCustomCurve` hook counts as keeping the curve.
    if (answered == kCmdReadCustom && hooks.showCustomCurve &&
        (!program.keepsCustomCurve || program.keepsCustomCurve())) {
        hooks.showCustomCurve();
    }
    return text;
}

// The hooks store the `parent` pointer, so they must not be called after that widget is gone.
void SetConsoleDialogs(TableConsoleHooks& hooks, QWidget* parent) {
    hooks.inputText = [parent](const std::string& prompt) -> std::optional<std::string> {
        CInputValueDlg dialog(parent);
        dialog.m_Prompt = prompt;
        dialog.SetTextMode(true);
        // Anything but OK gives no value, which the request code treats as a stop.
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
        // The preset is const, so the dialog works on a copy, which is dropped on cancel.
        ConsoleTagData data = preset;
        if (!EditTagData(parent, data,
                         [](CInputTagDataDlg& dialog) { dialog.m_UseCallerDate = true; })) {
            return std::nullopt;
        }
        return data;
    };
}

bool EditTagData(QWidget* parent, ConsoleTagData& data,
                 const std::function<void(CInputTagDataDlg&)>& prepare) {
    CInputTagDataDlg dialog(parent);
    // `prepare` runs before the fields are filled, so a tag, descriptor or date that it sets is
    // overwritten by `data`. It suits other settings of the dialog.
    if (prepare) {
        prepare(dialog);
    }
    dialog.m_Tag = data.tag;
    dialog.m_Descriptor = data.descriptor;
    dialog.m_Day = data.day;
    dialog.m_Month = data.month;
    dialog.m_Year = data.year;
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    // `data` is replaced as a whole and only after OK; on cancel the caller's values are
    // untouched.
    data = ConsoleTagData{dialog.m_Tag, dialog.m_Descriptor, dialog.m_Day, dialog.m_Month,
                          dialog.m_Year};
    return true;
}

}  // namespace kv::appkit
