#pragma once
// For the tests of file dialogs behind a FileChooser: a chooser that answers from a queue and
// records what it was asked, and files written and read as text.

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/FileChoice.h"

namespace kv::appkit::test {

// Answers the file dialogs from a queue (nothing queued: cancelled) and records each request.
class QueuedChooser {
public:
    void Queue(std::optional<std::string> answer) { m_answers.push_back(std::move(answer)); }
    FileChooser Chooser() {
        return [this](const FileChoice& choice) -> std::optional<std::string> {
            m_asked.push_back(choice);
            if (m_answers.empty()) {
                return std::nullopt;
            }
            std::optional<std::string> answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        };
    }
    const std::vector<FileChoice>& Asked() const { return m_asked; }

private:
    std::deque<std::optional<std::string>> m_answers;
    std::vector<FileChoice> m_asked;
};

inline void WriteTextFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

inline std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace kv::appkit::test
