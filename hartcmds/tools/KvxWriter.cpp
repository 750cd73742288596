/*
 * Turns definition text into a container of a check value followed by masked bytes, and writes
 * such a container to disk. WriteKvxFile parses the input only to reject unsuitable documents;
 * what it hands to ScrambleDefinition is the bytes as read, not the parsed tree. The first failure
 * ends the work with a message in error.
 */
#include "KvxWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "definitions/KvxContainer.h"

namespace kv::hartcmds {

std::vector<std::uint8_t> ScrambleDefinition(std::string_view document) {
    // Room for the check value comes first, as the sum is known only after the last byte.
    std::vector<std::uint8_t> container(kvx::kCheckValueSize);
    container.reserve(kvx::kCheckValueSize + document.size());
    std::uint32_t sum = 0;
    for (const char c : document) {
        const auto plain = static_cast<std::uint8_t>(c);
        // The sum covers the plain bytes, so a reader has to unmask before it can check.
        sum = kvx::AddToSum(sum, plain);
        container.push_back(static_cast<std::uint8_t>(plain ^ kvx::kMask));
    }
    for (std::size_t i = 0; i < kvx::kCheckValueSize; ++i) {
        // Low byte first on every machine: a sum of 0x0102 starts with 02, then 01.
        container[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
    return container;
}

bool WriteKvxFile(const std::string& input, const std::string& output, std::string& error) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        error = "cannot read " + input;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string document = text.str();

    pugi::xml_document parsed;
    const pugi::xml_parse_result result = parsed.load_buffer(document.data(), document.size());
    if (!result) {
        error = input + ": not well-formed XML at byte " + std::to_string(result.offset) + ": " +
                result.description();
        return false;
    }
    if (!parsed.child("HART")) {
        error = input + ": the root element is not HART";
        return false;
    }

    const std::vector<std::uint8_t> container = ScrambleDefinition(document);
    // Written beside the target and renamed over it, so a failed write leaves no half file.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(container.data()),
                  static_cast<std::streamsize>(container.size()));
        // Flushing brings out buffered write errors before the rename, and a failed open shows
        // here too.
        if (!out.flush()) {
            error = "cannot write " + temporary;
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, output, renameError);
    if (renameError) {
        error = "cannot write " + output + ": " + renameError.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kv::hartcmds
