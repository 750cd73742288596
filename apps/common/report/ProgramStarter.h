#pragma once
// Starting the program that opens a written file (the word processor with a report). The program
// gets an argument vector, so no character of the file's path is ever parsed by a shell or a
// command-line splitter. UI thread or any thread; the started programs are reaped by later calls.

#include <functional>
#include <string>
#include <vector>

namespace kv::appkit {

enum class StartOutcome {
    Started,
    NotFound,       // the program file (or its folder) does not exist
    NotExecutable,  // it exists but cannot be run (permissions, format, resources)
};

// Starts argv[0] with the arguments argv (argv[0] included).
using ProgramStarter = std::function<StartOutcome(const std::vector<std::string>& argv)>;

// The production starter: posix_spawn of argv[0] (a name without '/' is looked up in PATH). An
// empty argv or program is NotFound.
StartOutcome SpawnProgram(const std::vector<std::string>& argv);

}  // namespace kv::appkit
