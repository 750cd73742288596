/*
 * Expands a definition path with wildcards into a list of files and hands them out one by one. The
 * constructor takes the folder and type from the path's text and runs Search, so the list is
 * complete before OpenNext is first called. OpenNext moves a cursor through it, opening a file in
 * the caller's stream and returning the matching ".xml" name.
 */
#include "kv/hartcmds/commands/CKvxFile.h"

#include <glob.h>

#include <cerrno>
#include <fstream>

#include "definitions/DefinitionErrors.h"
#include "kv/hartcmds/support/CKvLogging.h"

namespace {

// The text after the last "." of the path's file name ("" without one).
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.d/file" has no extension.
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot + 1);
}

}  // namespace

CKvxFile::CKvxFile(const std::string& path) : m_path(path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) {
        m_folder = path.substr(0, slash);
    }
    const std::string extension = ExtensionOf(path);
    // The comparison is case-sensitive, so "XML" leaves m_type at its initial value.
    if (extension == "xml") {
        m_type = kPlainXml;
    } else if (extension == "kvx") {
        m_type = kScrambled;
    }
    Search();
}

CKvxFile::~CKvxFile() = default;

int CKvxFile::GetFileType() const {
    return m_type;
}

void CKvxFile::Search() {
    // Only "*" and "?" are wildcards in a definition path: brackets and backslashes are
    // taken as they are.
    std::string pattern;
    pattern.reserve(m_path.size());
    for (const char c : m_path) {
        if (c == '[') {
            pattern += "[[]";
        } else {
            pattern += c;
        }
    }
    glob_t found{};
    // Cleared first, so that an old error is not taken for one raised by glob.
    errno = 0;
    const int result = ::glob(pattern.c_str(), GLOB_ERR | GLOB_NOESCAPE, nullptr, &found);
    const int error = errno;
    if (result == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            m_foundNames.emplace_back(found.gl_pathv[i]);
        }
    }
    ::globfree(&found);
    if (!m_foundNames.empty()) {
        return;
    }
    const bool notFound = result == GLOB_NOMATCH || error == 0 || error == ENOENT ||
                          error == ENOTDIR || error == ENAMETOOLONG || error == EINVAL;
    if (notFound) {
        kv::hartcmds::DefinitionLog().Log(kLogWarn, "Could not find file %s", m_path.c_str());
    } else {
        kv::hartcmds::DefinitionLog().Log(kLogWarn, "Error code %d processing file %s", error,
                                          m_path.c_str());
    }
}

std::optional<std::string> CKvxFile::OpenNext(std::ifstream& stream) {
    if (m_next >= m_foundNames.size()) {
        return std::nullopt;
    }
    // The cursor moves on even when the open below fails, so the next call tries the next file.
    const std::string& name = m_foundNames[m_next++];
    if (stream.is_open()) {
        stream.close();
    }
    stream.clear();
    stream.open(name, std::ios::binary);
    // The seek also fails when the open did. The name is returned all the same, so it does not
    // prove that the stream is readable.
    if (!stream.seekg(0, std::ios::beg)) {
        kv::hartcmds::DefinitionLog().Log(kLogWarn, "Could not seek to the beginning of the file");
    }
    std::string companion = name;
    const std::string extension = ExtensionOf(name);
    // "a.kvx" is cut to "a." and "a" gains a dot, while "a." stays as it is; all three end as
    // "a.xml".
    if (!extension.empty() || (!name.empty() && name.back() == '.')) {
        companion.resize(name.size() - extension.size());
    } else {
        companion += ".";
    }
    companion += "xml";
    return companion;
}
