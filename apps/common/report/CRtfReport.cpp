/*
 * Turns a template into a report file and hands that file to a word processor. Both entry points
 * settle the template path and the output path, load the whole template, create the output file,
 * and only then read the device, expand the keywords and start the program. The paths, the
 * template kind and the owner window are members that earlier steps set and later ones read, so
 * the order of the calls matters. Failing steps show their own message and return false, which
 * lets the entry points simply stop.
 */
#include "report/CRtfReport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "device/CHartDevice.h"
#include "helpers/CommandRules.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "report/ReportFileNames.h"
#include "report/ReportOutputFile.h"
#include "report/ReportSetupModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

namespace {

namespace df = kv::devframework;

constexpr const char* kNoTemplate = "sRP1_1";
constexpr const char* kProgramNotFound = "sRP1_2";
constexpr const char* kProgramNotRunnable = "sRP1_3";
constexpr const char* kFileFailure = "sAP5";
// The cause number the output-file message gives.
constexpr int kOutputFailureCause = 1;
constexpr const char* kSavePathQuestion = "Do you want to save or change the report path?";
constexpr const char* kReportExtension = "rtf";
constexpr const char* kTemporaryBase = "Temp";
constexpr const char* kFallbackExtension = ".rtf";

// An absolute `name` would replace the temporary folder instead of being appended to it, as the
// path operator does, so callers pass bare file names.
std::string InTemporaryFolder(const std::string& name) {
    return (kv::platform::TempFolder() / name).string();
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// "Temp" with the template's extension (".rtf" when it has none).
std::string TemporaryNameFor(const std::string& templatePath) {
    const std::string extension = std::filesystem::path(templatePath).extension().string();
    // extension() includes the dot: "forms/valve.html" gives "Temp.html", and "forms/valve" gives
    // "Temp.rtf".
    return kTemporaryBase + (extension.empty() ? std::string(kFallbackExtension) : extension);
}

// Applications that registered no bound values have no command fix-ups.
void PostProcess(int command) {
    const df::ApplicationInfo& application = df::RegisteredApplication();
    if (application.boundValues != nullptr && application.globals != nullptr) {
        df::PostProcessCommandData(command);
    }
}

std::tm Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's structure, so the result does not sit in the static buffer
    // that localtime shares.
    localtime_r(&now, &local);
    return local;
}

}  // namespace

std::string FormatTextWithNumber(std::string_view text, int number) {
    std::string result(text);
    // Just the first mark is replaced, and a text without one comes back unchanged: "Error %d"
    // with 1 becomes "Error 1".
    const auto mark = result.find("%d");
    if (mark != std::string::npos) {
        result.replace(mark, 2, std::to_string(number));
    }
    return result;
}

CRtfReport::CRtfReport(ReportOptions options) : m_options(std::move(options)) {}

CRtfReport::~CRtfReport() = default;

std::string CRtfReport::Setting(const std::string& key, const std::string& defaultValue) const {
    return ReadReportSetting(m_options.section, key, defaultValue, m_options.settingCapacity);
}

void CRtfReport::Show(const std::string& text) const {
    kv::platform::GetNotifier().MessageBox(text, m_options.productTitle, MB_OK, m_owner);
}

void CRtfReport::ShowText(const char* symbol) const {
    Show(std::string(kv::rc::ProgramText(symbol)));
}

// Needs the plain path in m_outputPath, so it is called before StartWordProcessor puts the quotes
// around it. A text function in the options takes the place of the built-in message entirely.
void CRtfReport::ShowOutputFailure() const {
    if (m_options.outputFailureText) {
        Show(m_options.outputFailureText(m_outputPath));
        return;
    }
    Show(m_outputPath + " - \r\n" +
         FormatTextWithNumber(kv::rc::ProgramText(kFileFailure), kOutputFailureCause));
}

void CRtfReport::Busy(bool busy) const {
    if (m_options.showBusy) {
        m_options.showBusy(busy);
    }
}

bool CRtfReport::ReadTemplate(std::string& bytes) const {
    std::error_code error;
    // A folder opens as a stream here, and would read as an empty template.
    const bool isFolder = std::filesystem::is_directory(m_templatePath, error);
    // A missing file needs no test of its own: is_directory reports false through the error code
    // instead of throwing, and the stream then fails to open.
    std::ifstream in(m_templatePath, std::ios::binary);
    if (!m_templatePath.empty() && !isFolder && in) {
        std::ostringstream all;
        // An empty template sets the fail state of `all`, not of `in`, so it still counts as read
        // and yields no bytes.
        all << in.rdbuf();
        if (!in.bad()) {
            bytes = std::move(all).str();
            return true;
        }
    }
    df::FrameworkLog(kLogError, "Cannot read the report template \"%s\"", m_templatePath.c_str());
    ShowText(kNoTemplate);
    return false;
}

// The two temporary modes settle the path without asking. The template type mode takes its
// extension from m_templatePath, which must be set before this call.
bool CRtfReport::ChooseInteractiveOutput() {
    switch (m_options.interactiveOutput) {
        case InteractiveOutput::FixedTemporaryName:
            m_outputPath = InTemporaryFolder(m_options.reportName);
            return true;
        case InteractiveOutput::TemporaryWithTemplateType:
            m_outputPath = InTemporaryFolder(TemporaryNameFor(m_templatePath));
            return true;
        case InteractiveOutput::AskWithSavedPath:
            break;
    }
    const std::string saved =
        Setting(m_options.savedPathKey, InTemporaryFolder(m_options.reportName));
    const int answer = kv::platform::GetNotifier().MessageBox(
        kSavePathQuestion, m_options.productTitle, MB_YESNO | MB_ICONQUESTION, m_owner);
    // Every answer other than Yes keeps the saved path, or the temporary default when none is
    // saved, and shows no file dialog.
    if (answer != IDYES) {
        m_outputPath = saved;
        return true;
    }
    FileChoice choice;
    choice.mode = FileChoice::Mode::Save;
    choice.folder = FolderOf(saved);
    choice.fileName = m_options.reportName;
    choice.defaultExtension = kReportExtension;
    choice.filter = m_options.saveFilter;
    choice.promptOverwrite = true;
    // Without a chooser function, Yes ends like a cancelled dialog: no path is set and the report
    // is dropped without a message.
    const auto chosen = m_options.chooseFile ? m_options.chooseFile(choice) : std::nullopt;
    if (!chosen) {
        return false;
    }
    m_outputPath = *chosen;
    // Failing to remember the path is logged only, since the report itself can still be written to
    // the chosen place.
    if (!kv::platform::WritePrivateProfileString(m_options.section.c_str(),
                                                 m_options.savedPathKey.c_str(),
                                                 m_outputPath.c_str(), df::GetSettingsPath())) {
        df::FrameworkLog(kLogError, "Could not remember the report path %s", m_outputPath.c_str());
    }
    return true;
}

bool CRtfReport::CreateOutput(ReportOutputFile& file) const {
    // A setting of zero or less still gives one try. With 3 tries there are at most two pauses,
    // because none follows the last failure.
    const int tries = std::max(1, m_options.outputCreateTries);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (file.Create(m_outputPath)) {
            return true;
        }
        // What kept the file from being made (the word processor still closing the last report,
        // a folder being made) gets a moment; at once, the next try would only fail the same way.
        if (attempt < tries) {
            kv::platform::Sleep(kOutputRetryPause);
        }
    }
    df::FrameworkLog(kLogError, "%s", file.ErrorText().c_str());
    ShowOutputFailure();
    return false;
}

// On success the busy display stays on, so that it also covers the start of the word processor;
// the caller must switch it off. On failure it is switched off here, before the message box
// appears.
bool CRtfReport::WriteReport(const std::string& templateBytes, ReportOutputFile& file) {
    Busy(true);
    // The read has to come before the expansion, because the keyword texts are fetched while the
    // template is being copied.
    ReadReportData();
    // SubstituteKeywords passes m_kind on to the keyword function, so the kind must be known
    // before the expansion starts. The lambda ignores the kind it is given and relies on this
    // member.
    m_kind = DetectTemplateKind(templateBytes);
    const std::string report = ExpandTemplate(
        templateBytes, m_options.grammar, [this](const std::string& name, int index, TemplateKind) {
            return SubstituteKeywords(name, index);
        });
    // The report counts as written only when closing succeeds too; a failed write skips the Close
    // call.
    if (file.Write(report) && file.Close()) {
        return true;
    }
    Busy(false);
    df::FrameworkLog(kLogError, "%s", file.ErrorText().c_str());
    ShowOutputFailure();
    return false;
}

void CRtfReport::ReadReportData() {
    // A read function in the options replaces everything below, including the offline test, the
    // device lookup and the HART lock, so it has to see to those itself.
    if (m_options.readReportData) {
        m_options.readReportData();
        return;
    }
    if (m_options.offline && m_options.offline()) {
        return;
    }
    CHartDevice* device = CHartDevice::GetInstance(false);
    if (device == nullptr) {
        return;
    }
    // Held until the function returns, so the whole command list runs under one lock rather than
    // one lock per command.
    const HartLockGuard lock(m_options.hartLock);
    // Failed commands are shown by the device object; the report uses what the variables hold.
    CmdCtrlBlock block(1, 1);
    for (const ReportCommand& command : m_options.commands) {
        // A gated command is skipped only when commandAllowed is set and refuses it. Without that
        // function, gated commands are sent like the others.
        if (command.gated && m_options.commandAllowed &&
            !m_options.commandAllowed(command.number)) {
            continue;
        }
        device->SendHartCmd(command.number, &block);
        if (command.postProcess) {
            PostProcess(command.number);
        }
    }
}

// With no keyword function in the options, the keyword's text is empty.
std::string CRtfReport::SubstituteKeywords(const std::string& name, int index) {
    return m_options.keywords ? m_options.keywords(name, index, m_kind) : std::string();
}

StartOutcome CRtfReport::StartWordProcessor() {
    m_programPath = Setting(m_options.programKey, "");
    // The unquoted copy goes to the program or the desktop as one argument, while m_outputPath
    // becomes, for example, "/tmp/Temp.rtf" with the quotes as part of the text. This happens even
    // when the start fails, so m_outputPath can no longer be used to open the file afterwards.
    const std::string report = m_outputPath;
    m_outputPath = "\"" + report + "\"";
    // An empty program setting leaves the report to the desktop; a missing or failing opener is
    // reported as NotFound, the same as a missing start function.
    if (m_programPath.empty()) {
        const bool opened = m_options.openWithDesktop && m_options.openWithDesktop(report);
        return opened ? StartOutcome::Started : StartOutcome::NotFound;
    }
    return m_options.start ? m_options.start({m_programPath, report}) : StartOutcome::NotFound;
}

// Outcomes other than these two show no box.
void CRtfReport::ShowStartFailure(StartOutcome outcome) const {
    if (outcome == StartOutcome::NotFound) {
        ShowText(kProgramNotFound);
    } else if (outcome == StartOutcome::NotExecutable) {
        ShowText(kProgramNotRunnable);
    }
}

// firstQuestion holds the symbol of a program text, not the text itself. Its box has an empty
// title, and any answer but OK ends the report before anything is read or written.
bool CRtfReport::FirstQuestionTaken() const {
    if (m_options.firstQuestion.empty()) {
        return true;
    }
    return kv::platform::GetNotifier().MessageBox(
               std::string(kv::rc::ProgramText(m_options.firstQuestion.c_str())), "", MB_OKCANCEL,
               m_owner) == IDOK;
}

void CRtfReport::CreateReport(std::uintptr_t owner) {
    m_owner = owner;
    if (!FirstQuestionTaken()) {
        return;
    }
    m_templatePath = Setting(m_options.templateKey, ShippedReportTemplate());
    std::string templateBytes;
    // The template is loaded first, so an unreadable one ends the report before the user is asked
    // for a path.
    if (!ReadTemplate(templateBytes) || !ChooseInteractiveOutput()) {
        return;
    }
    ReportOutputFile file;
    // Creating the file comes before the device read inside WriteReport, so a path that cannot be
    // written fails before any command is sent.
    if (!CreateOutput(file) || !WriteReport(templateBytes, file)) {
        return;
    }
    const StartOutcome outcome = StartWordProcessor();
    // Switched off before a possible failure box, so the box does not appear under the busy
    // display.
    Busy(false);
    ShowStartFailure(outcome);
}

int CRtfReport::CreateAutoReport(std::uintptr_t owner) {
    m_owner = owner;
    m_templatePath = Setting(m_options.templateKey, ShippedReportTemplate());
    const std::string tag = m_options.deviceTag ? m_options.deviceTag() : std::string();
    const std::tm now = m_options.localTime ? m_options.localTime() : Now();
    const std::string name = TimeStampedName(tag, now);
    std::string templateBytes;
    if (!ReadTemplate(templateBytes)) {
        return 0;
    }
    // The extension is fixed to ".rtf" here, whatever the type of the template.
    m_outputPath = InTemporaryFolder(name + "." + kReportExtension);
    ReportOutputFile file;
    if (!CreateOutput(file) || !WriteReport(templateBytes, file)) {
        return 0;
    }
    const StartOutcome outcome = StartWordProcessor();
    Busy(false);
    // Unless autoReportExaminesStart is set, a written report returns 1 and a failed start is not
    // shown. With it set, a failed start shows its message and returns 0 although the file exists.
    if (!m_options.autoReportExaminesStart || outcome == StartOutcome::Started) {
        return 1;
    }
    ShowStartFailure(outcome);
    return 0;
}

}  // namespace kv::appkit
