#pragma once
// Finds the definition file or files a path names (the path may hold wildcards) and tells a
// plain XML file from a scrambled container by the exact extension. The search runs in the
// constructor; a path that matches nothing is logged at WARN, never thrown.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class CKvxFile {
public:
    enum FileType : int {
        kNotSupported = 0,
        kPlainXml = 1,
        kScrambled = 2,
    };

    explicit CKvxFile(const std::string& path);
    virtual ~CKvxFile();
    CKvxFile(const CKvxFile&) = delete;
    CKvxFile& operator=(const CKvxFile&) = delete;

    // By the text after the last "." of the path: "xml" 1, "kvx" 2, anything else 0.
    int GetFileType() const;
    // Opens the next found file for binary reading into stream (closing what it held) and
    // returns that path with the extension "xml"; nullopt when no found file is left.
    std::optional<std::string> OpenNext(std::ifstream& stream);

    const std::string& GetPath() const { return m_path; }
    // The path up to its last "/" ("" without one).
    const std::string& GetFolder() const { return m_folder; }
    // Paths of the matching files, in the order the search returned them.
    const std::vector<std::string>& GetFoundNames() const { return m_foundNames; }

private:
    void Search();

    std::string m_path;
    std::vector<std::string> m_foundNames;
    std::size_t m_next = 0;
    int m_type = kNotSupported;
    std::string m_folder;
};
