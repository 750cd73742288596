/*
 * Turns the text of a device description into a DeviceDescription and throws DescriptionError at
 * the first line it cannot accept. LoadDescription reads a file and hands its text to
 * ParseDescription, which runs a fresh Parser over it. The parser splits each line into words,
 * picks a handler by the first word and adds the result to m_out. Variables, commands and follows=
 * options refer to values by their index in m_out.values, so a value must be declared above the
 * line that names it, and stored values must keep their places. The size and range functions of
 * ValueDescription at the end are what the parser checks its input against.
 */
#include "kv/hartsim/DeviceDescription.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/DeviceState.h"
#include "kv/hartsim/Frame.h"
#include "kv/hartsim/PackedAscii.h"

namespace kv::hartsim {

namespace {

// Applies to the request and to the reply separately. The message in CheckFields spells the number
// out, so change both together.
constexpr std::size_t kMaxFieldsPerCommand = 32;
// Packed ASCII keeps a character in 6 bits, so 4 characters fill 3 bytes: a text of 8 characters
// takes 6 bytes on the wire.
constexpr std::size_t kPackedGroupChars = 4;
constexpr std::size_t kPackedGroupBytes = 3;
// A reply's data follow the response code and the status byte.
constexpr std::size_t kMaxReplyFieldBytes = kMaxDataBytes - 2;
constexpr unsigned long kMaxCommandNumber = 0xFF;
constexpr unsigned long kMaxUnitCode = 0xFF;
// One day, 86,400,000 ms, which still fits an unsigned long of 32 bits.
constexpr unsigned long kMaxMilliseconds = 24UL * 3600 * 1000;

struct NumericType {
    std::string_view name;
    FieldType type;
    std::size_t bytes;
};

// SetType searches this table by name and WireSize by type. WireSize uses the row it finds without
// testing for a miss, so a new numeric FieldType needs a row here.
constexpr std::array<NumericType, 5> kNumericTypes{{
    {"u8", FieldType::U8, 1},
    {"u16", FieldType::U16, 2},
    {"u24", FieldType::U24, 3},
    {"u32", FieldType::U32, 4},
    {"float", FieldType::Float, 4},
}};

// Compares plain ranges, so the answer does not depend on the locale and a char with a negative
// value is simply refused.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Holds the state of one parse: the line number for messages and the description built so far.
// Parse moves the description out at the end, so an instance serves for one text.
class Parser {
public:
    DeviceDescription Parse(std::string_view text) {
        while (!text.empty()) {
            // Counted before anything can fail, and for blank and comment lines too, so messages
            // give the line's real position in the text.
            ++m_line;
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // The npos case needs its own branch: npos + 1 wraps to 0, and substr(0) would return
            // the same text again without end.
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            // Words does not treat a carriage return as a blank, so with CRLF line ends it would
            // stick to the last word.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.size() > kMaxDescriptionLine) {
                Fail("the line is longer than " + std::to_string(kMaxDescriptionLine) +
                     " characters");
            }
            const auto words = Words(line);
            if (!words.empty()) {
                Statement(words);
            }
        }
        return std::move(m_out);
    }

private:
    using WordList = std::vector<std::string>;

    // Throws in every case, so code after a failed check can rely on the condition: KnownValue
    // dereferences its index with no else branch.
    [[noreturn]] void Fail(const std::string& what) const {
        throw DescriptionError("line " + std::to_string(m_line) + ": " + what);
    }

    // Splits at blanks and tabs. Quotes keep blanks and # inside one word, while a # outside them
    // ends the line; there is no escape for a quote inside quotes. For example, value tag latin:8
    // "A #1" # note gives four words, the last being A #1.
    WordList Words(std::string_view line) const {
        WordList words;
        std::size_t i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '#') {
                break;
            }
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '"') {
                const std::size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    Fail("a quoted word has no closing quote");
                }
                // Two quotes in a row give an empty word, which is how a latin text can start out
                // empty.
                words.emplace_back(line.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                // A quote or # also ends a bare word, so ab"c d" becomes two words, ab and c d. If
                // no separator follows, end is npos and substr cuts the oversized length down to
                // the rest of the line.
                const std::size_t end = line.find_first_of(" \t#\"", i);
                words.emplace_back(line.substr(i, end - i));
                i = end == std::string_view::npos ? line.size() : end;
            }
        }
        return words;
    }

    void Statement(const WordList& words) {
        const std::string& keyword = words[0];
        if (keyword == "device") {
            Device(words);
        } else if (keyword == "value") {
            Value(words);
        } else if (keyword == "variable") {
            Variable(words);
        } else if (keyword == "command") {
            Command(words);
        } else {
            Fail("unknown statement \"" + keyword + "\"");
        }
    }

    // Several device lines add up: A=1 followed by B=2 is kept as A=1,B=2. Each is tried on a
    // scratch state first, so a bad setting fails with its own line number; the state is then
    // dropped and the text kept.
    void Device(const WordList& words) {
        if (words.size() != 2) {
            Fail("device takes one word of KEY=VALUE,... settings");
        }
        DeviceState scratch;
        if (const std::string e = ApplyDeviceSettings(scratch, words[1]); !e.empty()) {
            Fail(e);
        }
        if (!m_out.deviceSettings.empty()) {
            m_out.deviceSettings += ',';
        }
        m_out.deviceSettings += words[1];
    }

    void Value(const WordList& words) {
        if (words.size() < 4) {
            Fail("value needs NAME TYPE INITIAL");
        }
        if (m_out.values.size() >= kMaxDescribedValues) {
            Fail("more than " + std::to_string(kMaxDescribedValues) + " values");
        }
        ValueDescription v;
        v.name = NewName(words[1]);
        // The type comes first because SetInitial and Option both branch on IsText and the initial
        // value is checked against the type's range.
        SetType(v, words[2]);
        SetInitial(v, words[3]);
        for (std::size_t i = 4; i < words.size(); ++i) {
            Option(v, words[i]);
        }
        // Options may come in any order, such as follows= before tau=, so their combinations can
        // be judged only after the last one.
        CheckBehaviour(v);
        // Stored last, so a follows= option cannot find the value it belongs to: a value can
        // follow only an earlier one, which rules out cycles.
        m_out.values.push_back(std::move(v));
    }

    std::string NewName(const std::string& name) const {
        // The empty name needs its own test because all_of is true for an empty range.
        if (name.empty() || name.size() > kMaxDescribedNameChars ||
            !std::ranges::all_of(name, IsNameChar)) {
            Fail("\"" + name + "\" is not a name (up to 32 letters, digits and _)");
        }
        if (FindValue(name)) {
            Fail("value \"" + name + "\" is declared twice");
        }
        return name;
    }

    // Returns an index and not a pointer, since adding a value can move the whole vector.
    std::optional<std::size_t> FindValue(std::string_view name) const {
        const auto it = std::ranges::find(m_out.values, name, &ValueDescription::name);
        if (it == m_out.values.end()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(it - m_out.values.begin());
    }

    std::size_t KnownValue(std::string_view name) const {
        const auto index = FindValue(name);
        if (!index) {
            Fail("no value \"" + std::string(name) + "\" was declared before");
        }
        return *index;
    }

    // Takes a numeric name such as u16, or a text type with its length after a colon, such as
    // packed:8.
    void SetType(ValueDescription& v, std::string_view type) const {
        if (const auto it = std::ranges::find(kNumericTypes, type, &NumericType::name);
            it != kNumericTypes.end()) {
            v.type = it->type;
            return;
        }
        const std::size_t colon = type.find(':');
        const std::string_view kind = type.substr(0, colon);
        if (colon == std::string_view::npos || (kind != "packed" && kind != "latin")) {
            Fail("unknown type \"" + std::string(type) + "\"");
        }
        v.type = kind == "packed" ? FieldType::Packed : FieldType::Latin;
        v.chars = Whole(type.substr(colon + 1), kMaxDescribedTextChars, "text length");
        // Whole checks just the upper limit, so 0 is refused here. A packed text must fill whole
        // groups: latin:6 passes, packed:6 does not.
        if (v.chars == 0 || (v.type == FieldType::Packed && v.chars % kPackedGroupChars != 0)) {
            Fail("text length of \"" + std::string(type) +
                 "\" must be 1 to 32 (packed: a multiple of 4)");
        }
    }

    void SetInitial(ValueDescription& v, const std::string& text) const {
        if (!v.IsText()) {
            v.initial = Number(text, "initial value");
            CheckFits(v, v.initial, "initial value");
            return;
        }
        if (text.size() > v.chars) {
            Fail("initial text \"" + text + "\" is longer than " + std::to_string(v.chars));
        }
        // Packed ASCII has no lower-case letters, so the text is raised to upper case before the
        // test and stored that way. Other characters stay as they are, and the message quotes the
        // text as written.
        if (v.type == FieldType::Packed) {
            std::string upper = text;
            std::ranges::transform(upper, upper.begin(), [](char c) {
                return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            });
            if (!IsPackable(upper)) {
                Fail("initial text \"" + text + "\" is not packed ASCII");
            }
            v.initialText = upper;
            return;
        }
        v.initialText = text;
    }

    // An integer type takes whole numbers within its range: for a u8, 255 passes while 256 and 2.5
    // fail. A float may have a fraction.
    void CheckFits(const ValueDescription& v, double value, const char* what) const {
        const bool whole = v.type == FieldType::Float || value == std::floor(value);
        if (!whole || value < v.Lowest() || value > v.Highest()) {
            Fail(std::string(what) + " of " + v.name + " does not fit its type");
        }
    }

    void Option(ValueDescription& v, const std::string& word) const {
        if (word == "readonly") {
            v.readOnly = true;
            return;
        }
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string{} : word.substr(eq + 1);
        // Apart from readonly, the options are KEY=VALUE pairs for numeric values, so a text value
        // refuses them all.
        if (eq == std::string::npos || v.IsText()) {
            Fail("option \"" + word + "\" does not apply to " + v.name);
        }
        if (key == "min") {
            v.min = Number(value, "min");
        } else if (key == "max") {
            v.max = Number(value, "max");
        } else if (key == "follows") {
            v.follows = KnownValue(value);
            if (m_out.values[*v.follows].IsText()) {
                Fail(v.name + " cannot follow the text " + value);
            }
        } else if (key == "tau") {
            v.tau = std::chrono::milliseconds{Whole(value, kMaxMilliseconds, "tau")};
        } else if (key == "sine") {
            v.sineAmplitude = Number(value, "sine amplitude");
        } else if (key == "period") {
            v.sinePeriod = std::chrono::milliseconds{Whole(value, kMaxMilliseconds, "period")};
        } else {
            Fail("unknown option \"" + key + "\"");
        }
    }

    void CheckBehaviour(const ValueDescription& v) const {
        if (v.follows && v.tau.count() <= 0) {
            Fail(v.name + " follows a value: give its time constant, tau=MS above 0");
        }
        // Either setting marks the value as swinging, so sine=2 with the period still at 0 is
        // refused.
        const bool swings = v.sineAmplitude != 0.0 || v.sinePeriod.count() != 0;
        if (swings && v.sinePeriod.count() <= 0) {
            Fail(v.name + " swings: give its period, period=MS above 0");
        }
        if (swings && v.follows) {
            Fail(v.name + " either follows a value or swings, not both");
        }
        if (v.min && v.max && *v.min > *v.max) {
            Fail("min of " + v.name + " is above its max");
        }
    }

    void Variable(const WordList& words) {
        if (words.size() < 3 || words.size() > 4) {
            Fail("variable needs SLOT NAME [units=CODE]");
        }
        VariableBinding b;
        b.slot = Whole(words[1], kDynamicVariableCount - 1, "variable slot (0 to 3)");
        b.value = KnownValue(words[2]);
        if (m_out.values[b.value].IsText()) {
            Fail("a dynamic variable cannot read the text " + words[2]);
        }
        if (words.size() == 4) {
            if (!words[3].starts_with("units=")) {
                Fail("unknown option \"" + words[3] + "\"");
            }
            // Whole has already limited the code to 0xFF, so the cast loses nothing.
            b.units = static_cast<std::uint8_t>(
                Whole(std::string_view(words[3]).substr(6), kMaxUnitCode, "unit code"));
        }
        if (std::ranges::find(m_out.variables, b.slot, &VariableBinding::slot) !=
            m_out.variables.end()) {
            Fail("variable slot " + words[1] + " is given twice");
        }
        m_out.variables.push_back(b);
    }

    // Reads words such as 130 request a reply a b config: the words request and reply switch the
    // list that the following names go to, and config may stand anywhere after the number.
    void Command(const WordList& words) {
        if (words.size() < 2) {
            Fail("command needs its NUMBER");
        }
        if (m_out.commands.size() >= kMaxDescribedCommands) {
            Fail("more than " + std::to_string(kMaxDescribedCommands) + " commands");
        }
        CommandDescription c;
        c.number = static_cast<std::uint8_t>(Whole(words[1], kMaxCommandNumber, "command number"));
        if (std::ranges::find(m_out.commands, c.number, &CommandDescription::number) !=
            m_out.commands.end()) {
            Fail("command " + words[1] + " is described twice");
        }
        // Points into the local c, or is null until request or reply is seen. It is no longer used
        // once c is moved into m_out.
        std::vector<std::size_t>* section = nullptr;
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "request") {
                section = &c.request;
            } else if (words[i] == "reply") {
                section = &c.reply;
            } else if (words[i] == "config") {
                c.configChange = true;
            } else if (section == nullptr) {
                Fail("say request or reply before the field " + words[i]);
            } else {
                section->push_back(KnownValue(words[i]));
            }
        }
        CheckFields(c);
        m_out.commands.push_back(std::move(c));
    }

    void CheckFields(const CommandDescription& c) const {
        for (const std::size_t index : c.request) {
            if (m_out.values[index].readOnly) {
                Fail("command " + std::to_string(c.number) + " cannot write the read-only " +
                     m_out.values[index].name);
            }
        }
        if (c.request.size() > kMaxFieldsPerCommand || c.reply.size() > kMaxFieldsPerCommand) {
            Fail("more than 32 fields in a request or reply");
        }
        // The field count alone does not keep a frame within bounds: 32 fields of packed:32 would
        // take 32 * 24 = 768 bytes. The reply has two bytes less to spend than the request.
        if (Bytes(c.request) > kMaxDataBytes || Bytes(c.reply) > kMaxReplyFieldBytes) {
            Fail("the fields of command " + std::to_string(c.number) + " do not fit in a frame");
        }
    }

    // Adds up wire sizes; a value listed twice counts twice, as it takes up space twice.
    std::size_t Bytes(const std::vector<std::size_t>& fields) const {
        std::size_t total = 0;
        for (const std::size_t index : fields) {
            total += m_out.values[index].WireSize();
        }
        return total;
    }

    // Accepts the text only if strtod uses all of it, so 12x fails. strtod also reads inf and nan,
    // hence the isfinite test.
    double Number(const std::string& text, const char* what) const {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old error
        // would look like a new one.
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || errno != 0 || end != text.c_str() + text.size() ||
            !std::isfinite(value)) {
            Fail(std::string("invalid ") + what + " \"" + text + "\"");
        }
        return value;
    }

    // Copies the view because strtoul needs a terminating zero. Base 0 lets the prefix choose the
    // base: 0x1F is 31 and 010 is 8.
    unsigned long Whole(std::string_view view, unsigned long max, const char* what) const {
        const std::string text(view);
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(text.c_str(), &end, 0);
        // Signs are refused by hand because strtoul accepts -1 and wraps it to a huge number.
        if (text.empty() || text[0] == '-' || text[0] == '+' || errno != 0 ||
            end != text.c_str() + text.size() || value > max) {
            Fail(std::string("invalid ") + what + " \"" + text + "\"");
        }
        return value;
    }

    std::size_t m_line = 0;
    DeviceDescription m_out;
};

}  // namespace

std::size_t ValueDescription::WireSize() const {
    switch (type) {
        case FieldType::Packed:
            return chars / kPackedGroupChars * kPackedGroupBytes;
        case FieldType::Latin:
            return chars;
        default:
            return std::ranges::find(kNumericTypes, type, &NumericType::type)->bytes;
    }
}

double ValueDescription::Lowest() const {
    return type == FieldType::Float ? -static_cast<double>(std::numeric_limits<float>::max()) : 0.0;
}

// The largest unsigned number of that many bytes, such as 2^24 - 1 = 16,777,215 for a u24. A
// double holds these exactly up to 53 bits, so u32 loses nothing.
double ValueDescription::Highest() const {
    if (type == FieldType::Float) {
        return std::numeric_limits<float>::max();
    }
    return std::ldexp(1.0, static_cast<int>(WireSize() * 8)) - 1.0;
}

DeviceDescription ParseDescription(std::string_view text) {
    if (text.size() > kMaxDescriptionBytes) {
        throw DescriptionError("the description is longer than 64 KiB");
    }
    return Parser().Parse(text);
}

// Asks for one byte more than allowed, so that an oversized file reaches ParseDescription as too
// long without being read in full.
DeviceDescription LoadDescription(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw DescriptionError(path + ": cannot open the description");
    }
    std::string text;
    text.resize(kMaxDescriptionBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early; gcount tells how many bytes are real, and the zero
    // filling after them must go.
    text.resize(static_cast<std::size_t>(file.gcount()));
    try {
        return ParseDescription(text);
    } catch (const DescriptionError& e) {
        throw DescriptionError(path + ": " + e.what());
    }
}

}  // namespace kv::hartsim
