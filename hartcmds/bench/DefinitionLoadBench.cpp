// Loading a generated definition file of 2,000 variables and 300 commands, next to the bare
// XML parse of the same file: the load should stay within 3 times the parse. Argument 0: plain
// variables only; 1: every tenth variable an enumeration and every tenth one range checked.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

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

// This thread's CPU time: on a busy machine the wall clock also counts the time the thread
// waited for a core, which neither side of a ratio should carry.
std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec};
}

// Loads `path` (with what it includes) and parses `parsed` bare with pugixml, alternately in
// each iteration, so that both see the same machine load: load_ms, parse_ms (CPU time of this
// thread) and their ratio.
void LoadBesideParse(benchmark::State& state, const std::string& path,
                     const std::vector<std::string>& parsed) {
    using Ms = std::chrono::duration<double, std::milli>;
    Ms load{0};
    Ms parse{0};
    for (auto _ : state) {
        auto start = ThreadCpuTime();
        {
            CHartCmdMap map;
            CHartCmdXmlLoader loader(&map);
            loader.LoadXmlFile(path);
            benchmark::DoNotOptimize(map.FindHartCmdInfoFor(0, false));
        }
        load += ThreadCpuTime() - start;
        CHartCmdXmlLoader::GetIncludeList()->clear();
        start = ThreadCpuTime();
        for (const std::string& file : parsed) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file(file.c_str()));
        }
        parse += ThreadCpuTime() - start;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load.count() / n;
    state.counters["parse_ms"] = parse.count() / n;
    state.counters["load_over_parse"] = load.count() / parse.count();
}

// The device-definition files we ship. Argument 0: Kv65cd.xml, 1: Kv6565.xml; both include
// KvUniversal.xml, which the reference parses too.
void BM_DeviceFileLoadVsParse(benchmark::State& state) {
    const std::string folder = KV_DEVICE_SOURCES;
    const std::string name = state.range(0) == 0 ? "Kv65cd.xml" : "Kv6565.xml";
    state.SetLabel(name);
    const std::string file = folder + "/" + name;
    LoadBesideParse(state, file, {file, folder + "/KvUniversal.xml"});
}
BENCHMARK(BM_DeviceFileLoadVsParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The generated file of BM_LoadDefinition, loaded beside its parse in one run.
void BM_GeneratedLoadVsParse(benchmark::State& state) {
    const std::string path = File(state.range(0) != 0).Path();
    LoadBesideParse(state, path, {path});
}
BENCHMARK(BM_GeneratedLoadVsParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
