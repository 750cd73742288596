#pragma once
// Small diagnostic data files for the dialog tests: file headers as written by hand or by a
// program's generation, record header lines with fields placed at their columns, whole files of a
// header and records, a scripted file dialog, and a record picker that takes the first record of
// the offered kinds.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/DgnFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticDataFile.h"

namespace kv::appkit::dgn_test_files {

// A file header as a program writes it with its generation (FormatDgnHeader: a short tag right-
// aligned), for device 5 on 3/3/2026 14:05.
inline std::string WrittenDgnHeader(const DgnFileGeneration& generation, const std::string& tag) {
    std::tm at{};
    at.tm_year = 2026 - 1900;
    at.tm_mon = 2;
    at.tm_mday = 3;
    at.tm_hour = 14;
    at.tm_min = 5;
    return FormatDgnHeader(tag, 5, at, generation);
}

// The file headers of the kinds the readers know (50 characters with CR LF), the tag left-aligned.
inline std::string DgnHeader(const std::string& version, const std::string& tag) {
    std::string line = version;
    line.resize(8, ' ');
    line += "JVP DATA";
    std::string padded = tag;
    padded.resize(8, ' ');
    line += padded + "       5 3/ 3/2026 14: 5";
    line.resize(48, ' ');
    return line + "\r\n";
}

// A record header line: the kind (8 characters), a blank, the date (16), then each field's text
// placed at its first column.
inline std::string DgnRecordLine(const std::string& kind, const std::string& date,
                                 const std::map<std::size_t, std::string>& fields = {}) {
    std::string line = kind;
    line.resize(8, ' ');
    line += " " + date;
    for (const auto& [column, text] : fields) {
        if (line.size() < column + text.size()) {
            line.resize(column + text.size(), ' ');
        }
        line.replace(column, text.size(), text);
    }
    return line + "\r\n";
}

// Four value lines.
inline std::string DgnValues(const std::string& a1 = "1.00\t", const std::string& a2 = "2.00\t",
                             const std::string& a3 = "3.00\t", const std::string& a4 = "4.00\t") {
    return a1 + "\r\n" + a2 + "\r\n" + a3 + "\r\n" + a4 + "\r\n";
}

// A step test record header as the writer lays it out: fields left-aligned in 10-character
// columns (firmware, speed, supply, units, double acting, start and end, step size, hold, rate).
inline const std::string kStepRecordLine = DgnRecordLine("STEP", "12/13/2026 10:20",
                                                         {{26, "30105"},
                                                          {35, "0.00"},
                                                          {45, "45.00"},
                                                          {55, "6"},
                                                          {65, "0"},
                                                          {75, "40.00"},
                                                          {85, "60.00"},
                                                          {95, "20.00"},
                                                          {105, "20"},
                                                          {115, "5.00"}});

// Answers the diagnostic data file dialog with a fixed path, or cancels; counts the questions.
class ScriptedDgnChooser final : public DgnFileChooser {
public:
    std::optional<std::string> answer;
    int asked = 0;
    std::optional<std::string> Choose(const DgnDialogRequest& /*request*/) override {
        ++asked;
        return answer;
    }
};

// The kinds' first record of the rest of an open file, as the picker would give it after the
// user chose the first row; remembers what it was asked.
struct FirstRecordPicker {
    std::string kindsAsked;
    std::string tagAsked;
    bool cancel = false;

    std::optional<DgnRecord> operator()(DgnFile& file, const std::string& fileTag,
                                        const std::string& kinds) {
        kindsAsked = kinds;
        tagAsked = fileTag;
        if (cancel) {
            return std::nullopt;
        }
        const auto records = ReadDgnRecords(file, Diagnostics().dgnFileKind);
        if (!records || records->empty()) {
            return std::nullopt;
        }
        return records->front();
    }
};

}  // namespace kv::appkit::dgn_test_files
