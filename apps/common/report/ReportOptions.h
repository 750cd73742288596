#pragma once
// What differs between the applications' builds of the report engine (CRtfReport): settings
// section and keys, the keyword grammar and provider, the device reads before the copy and the
// lock around them, the interactive report's output file, whether the automatic report looks at
// the word processor's start, and the seams tests replace (starter, file dialog, clock).

#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "hart/HartLock.h"
#include "report/FileChoice.h"
#include "report/ProgramStarter.h"
#include "report/TemplateCopy.h"

namespace kv::appkit {

// Between two tries at creating the output file.
inline constexpr std::chrono::milliseconds kOutputRetryPause{500};

// One HART command the report reads before the copy.
struct ReportCommand {
    int number = 0;
    bool gated = false;        // sent only when the command gate allows it
    bool postProcess = false;  // the framework's fix-up of the command runs after it
};

enum class InteractiveOutput {
    AskWithSavedPath,           // Yes/No question; Yes: save dialog; No: the remembered path
    FixedTemporaryName,         // reportName in the temporary folder, no question
    TemporaryWithTemplateType,  // "Temp" + the template's extension in the temporary folder
};

struct ReportOptions {
    std::string section;  // product section of the settings file
    std::string templateKey = "Report";
    std::string programKey = "Program";
    std::string savedPathKey = "SavedReportPath";
    std::string productTitle;  // caption of every box
    // Settings are read into a buffer of this many characters, terminator included (0: whole).
    std::size_t settingCapacity = 0;
    // The default (AskWithSavedPath) or fixed (FixedTemporaryName) report in the temporary folder.
    std::string reportName = "temp.rtf";
    std::string saveFilter =
        "Rich Text Format Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    InteractiveOutput interactiveOutput = InteractiveOutput::AskWithSavedPath;
    // A text of the program's library asked before anything else of the interactive report (OK
    // and Cancel, an empty caption); Cancel ends the report with nothing done. Empty: none.
    std::string firstQuestion;
    // Tries at creating the output file, kOutputRetryPause apart on the platform clock, and the
    // message when all failed (absent: the output path with the program's file-failure text).
    int outputCreateTries = 1;
    std::function<std::string(const std::string& outputPath)> outputFailureText;
    // The automatic report fails (0) when the word processor does not start.
    bool autoReportExaminesStart = false;

    KeywordGrammar grammar;
    KeywordProvider keywords;

    std::vector<ReportCommand> commands;
    // Replaces the commands' read before the copy (an application that reports its own failures).
    std::function<void()> readReportData;
    // Held around the commands; null for an application without a HART lock.
    HartMutex* hartLock = nullptr;
    std::function<bool()> offline;                    // nothing is sent while it says so
    std::function<bool(int command)> commandAllowed;  // the gate of gated commands

    ProgramStarter start = SpawnProgram;
    // Opens the report with the desktop when no program is set; false when it cannot.
    std::function<bool(const std::string& path)> openWithDesktop;
    FileChooser chooseFile;                   // the interactive report's save dialog
    std::function<std::tm()> localTime;       // now, for the automatic report's name
    std::function<std::string()> deviceTag;   // the device tag as text
    std::function<void(bool busy)> showBusy;  // the wait cursor
};

// The application's wait cursor on (true) and off, for ReportOptions::showBusy; nothing without an
// application object (a model run by tests).
void ShowApplicationBusy(bool busy);

}  // namespace kv::appkit
