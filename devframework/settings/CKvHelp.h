#pragma once
// The help launcher: opens the program's HTML help pages in the desktop browser at a topic. Each
// program has its own folder of pages, "Help/<book>" beside the executables (the book is the
// program's executable name, "orlent" for the launcher), so the topic numbers of two programs
// never meet. One object per process, reached through CKvHelp::Instance; a device program points
// it at its own book when it starts. Used on the user-interface thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "settings/DesktopOpen.h"

class CKvHelp {
public:
    static constexpr const char* kHelpFolderName = "Help";
    static constexpr const char* kIndexPage = "index.html";
    static constexpr const char* kNotFoundMessage = "Could not find the help file in ";
    static constexpr const char* kNoBrowserMessage =
        "Could not start a web browser to show the help page ";
    static constexpr const char* kLauncherHelpBook = "orlent";

    // Pages come from helpFolder and open through `open`.
    explicit CKvHelp(std::filesystem::path helpFolder = DefaultHelpFolder(),
                     kv::devframework::OpenFunction open = kv::devframework::OpenWithDesktop);
    virtual ~CKvHelp();
    CKvHelp(const CKvHelp&) = delete;
    CKvHelp& operator=(const CKvHelp&) = delete;

    // The process's help object; made on first use when `create` is true, else null until then.
    static CKvHelp* Instance(bool create = true);
    // "<program folder>/Help/<book>".
    static std::filesystem::path ProgramHelpFolder(std::string_view book);
    // The launcher's book, "<program folder>/Help/orlent".
    static std::filesystem::path DefaultHelpFolder();

    // Finds the page of the topic and opens it. Without a page the user is told (every time)
    // and nothing is opened; when the opener cannot start a browser the user is told so, with
    // the page to open by hand.
    void ShowHelp(int context);
    // Sets the help path to "<context>.html" of the help folder, else to its "index.html". When
    // the folder has neither, shows kNotFoundMessage followed by the folder, keeps the help path
    // and returns false.
    bool FindHelpFile(int context);

    // The page last found; empty until one was.
    const std::string& HelpPath() const { return m_helpPath; }
    void SetOpenFunction(kv::devframework::OpenFunction open);
    // Where the pages are looked up from now on.
    void SetHelpFolder(std::filesystem::path folder);
    const std::filesystem::path& HelpFolder() const { return m_helpFolder; }

private:
    std::filesystem::path m_helpFolder;
    kv::devframework::OpenFunction m_open;
    std::string m_helpPath;
};
