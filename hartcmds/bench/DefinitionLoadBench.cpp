// Loading a generated definition file of 2,000 variables and 300 commands, next to the bare
// XML parse of the same file: the load should stay within 10 times the parse. Argument 0: plain
// variables only; 1: every tenth variable an enumeration and every tenth one range checked.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"

namespace {

constexpr int kVariables = 2000;
constexpr int kCommands = 300;
constexpr int kParamsPerCommand = 6;

const char* const kTypes[] = {"H_FLOAT", "H_UCHAR", "H_UINT", "H_INT4", "H_ASCII,8"};

std::string Definition(bool mixed) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<HART Title=\"Bench\" Version=\"1\">\n<Variables>\n";
    for (int i = 0; i < kVariables; ++i) {
        const std::string name = "Var" + std::to_string(i);
        text += "  <Variable Name=\"" + name + "\" DataType=\"" + kTypes[i % 5] +
                "\" DisplayName=\"Variable " + std::to_string(i) +
                "\" Description=\"A generated variable\" Units=\"mA\"";
        if (mixed && i % 10 == 0) {
            text += "><EnumValues _0=\"OFF|Off\" _1=\"ON|On\" _2=\"FAULT|Fault\"/></Variable>\n";
        } else if (mixed && i % 10 == 1) {
            text += "><Range Model=\"Standard\" MinValue=\"0\" MaxValue=\"100\"/></Variable>\n";
        } else {
            text += "/>\n";
        }
    }
    text += "</Variables>\n<Commands>\n";
    for (int c = 0; c < kCommands; ++c) {
        text += "  <Command Name=\"Cmd " + std::to_string(c) + "\" CmdNum=\"" + std::to_string(c) +
                "\" CmdFlags=\"HC_READ_COMMAND\" AllowedModes=\"HC_ALLOWED_MODE_ALL\">\n"
                "    <RequestParams><Param>Var" +
                std::to_string(c) +
                "</Param></RequestParams>\n"
                "    <ResponseParams>";
        for (int p = 0; p < kParamsPerCommand; ++p) {
            text += "<Param>Var" + std::to_string((c * kParamsPerCommand + p) % kVariables) +
                    "</Param>";
        }
        text += "</ResponseParams>\n  </Command>\n";
    }
    text += "</Commands>\n</HART>\n";
    return text;
}

class DefinitionFile {
public:
    explicit DefinitionFile(bool mixed)
        : m_path(
              std::filesystem::temp_directory_path() /
              ("kvbench_" + std::to_string(::getpid()) + (mixed ? "_mixed" : "_plain") + ".xml")) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << Definition(mixed);
    }
    ~DefinitionFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    DefinitionFile(const DefinitionFile&) = delete;
    DefinitionFile& operator=(const DefinitionFile&) = delete;

    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

const DefinitionFile& File(bool mixed) {
    static const DefinitionFile plain(false);
    static const DefinitionFile withEnums(true);
    return mixed ? withEnums : plain;
}

void BM_LoadDefinition(benchmark::State& state) {
    const std::string path = File(state.range(0) != 0).Path();
    for (auto _ : state) {
        CHartCmdMap map;
        CHartCmdXmlLoader loader(&map);
        loader.LoadXmlFile(path);
        benchmark::DoNotOptimize(map.FindHartCmdInfoFor(kCommands - 1, false));
    }
    // The include list keeps every plain file loaded; the benchmark should not grow it.
    CHartCmdXmlLoader::GetIncludeList()->clear();
}
BENCHMARK(BM_LoadDefinition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const std::string path = File(state.range(0) != 0).Path();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.c_str()));
    }
}
BENCHMARK(BM_ParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
