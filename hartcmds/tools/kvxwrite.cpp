// kvxwrite: writes the scrambled ".kvx" form of a device-definition file.

#include <cstdio>
#include <cstring>
#include <string>

#include "KvxWriter.h"

namespace {

// Printed to stdout when asked for and to stderr after a wrong call.
constexpr const char* kHelp =
    "usage: kvxwrite INPUT.xml OUTPUT.kvx\n"
    "\n"
    "Writes the scrambled form of a device-definition file, which the programs load in place\n"
    "of the XML text. The input must be well-formed XML with the root element HART.\n"
    "\n"
    "The scrambling is obfuscation, not protection: it keeps a definition from being read or\n"
    "edited by accident, and its check value catches damaged files. Anyone with this tool or\n"
    "the library can recover the text.\n";

}  // namespace

// Exits with 0 on success or help, 1 when the file could not be converted and 2 on a wrong number
// of arguments.
int main(int argc, char** argv) {
    // Help counts only as the sole argument: in "kvxwrite -h out.kvx" the "-h" is taken as the
    // input path.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    std::string error;
    if (!kv::hartcmds::WriteKvxFile(argv[1], argv[2], error)) {
        std::fprintf(stderr, "kvxwrite: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
