#pragma once
// The help launcher: opens the program's HTML help pages (the "Help" folder beside the
// executable) in the desktop browser at a topic. One object per process, reached through
// CKvHelp::Instance; used on the user-interface thread.

#include <filesystem>
#include <string>

#include "settings/DesktopOpen.h"

class CKvHelp {
public:
    static constexpr const char* kHelpFolderName = "Help";
    static constexpr const char* kIndexPage = "index.html";
    static constexpr const char* kNotFoundMessage = "Could not find the help file in ";

    // Pages come from helpFolder and open through `open`.
    explicit CKvHelp(std::filesystem::path helpFolder = DefaultHelpFolder(),
                     kv::devframework::OpenFunction open = kv::devframework::OpenWithDesktop);
    virtual ~CKvHelp();
    CKvHelp(const CKvHelp&) = delete;
    CKvHelp& operator=(const CKvHelp&) = delete;

    // The process's help object; made on first use when `create` is true, else null until then.
    static CKvHelp* Instance(bool create = true);
    // "<program folder>/Help".
    static std::filesystem::path DefaultHelpFolder();

    // Finds the page of the topic and opens it. Without a page the user is told (every time)
    // and nothing is opened.
    void ShowHelp(int context);
    // Sets the help path to "<context>.html" of the help folder, else to its "index.html". When
    // the folder has neither, shows kNotFoundMessage followed by the folder, keeps the help path
    // and returns false.
    bool FindHelpFile(int context);

    // The page last found; empty until one was.
    const std::string& HelpPath() const { return m_helpPath; }
    void SetOpenFunction(kv::devframework::OpenFunction open);

private:
    std::filesystem::path m_helpFolder;
    kv::devframework::OpenFunction m_open;
    std::string m_helpPath;
};
