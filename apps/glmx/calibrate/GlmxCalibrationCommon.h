#pragma once
// What the three calibration pages of Orlent GLMX share without widgets: their HART commands,
// the texts of their gravities, the numbers read from their texts, the guard of their float
// fields. UI thread only.

#include <initializer_list>
#include <string>
#include <string_view>

class CmdCtrlBlock;

namespace kv::glmx {

class GlmxCommandCheck;

namespace calcmd {
constexpr int kReadOutputInfo = 15;
constexpr int kWriteDamping = 34;
constexpr int kSetUpper = 36;
constexpr int kSetLower = 37;
constexpr int kFixCurrent = 40;
constexpr int kWriteUnits = 44;
constexpr int kTrimZero = 45;
constexpr int kTrimGain = 46;
constexpr int kReadSpecGrav = 134;
constexpr int kWriteSpecGrav = 135;
constexpr int kReadInterfaceSg = 136;
constexpr int kWriteInterfaceSg = 137;
constexpr int kReadConfig = 138;
constexpr int kReadSgMeter = 152;
constexpr int kWriteRange = 156;
constexpr int kReadRawData = 170;
constexpr int kReadSignals = 200;
constexpr int kWriteSignals = 201;
constexpr int kReadReducedSpan = 202;
constexpr int kWriteReducedSpan = 203;
constexpr int kMeterCalA = 245;
constexpr int kMeterCalB = 246;
constexpr int kResetToFactory = 247;
}  // namespace calcmd

// The pause after each write of the calibration pages, and after the gravity writes of the
// leave.
inline constexpr unsigned kCalWritePause = 1000;
inline constexpr unsigned kCalGravityPause = 2000;

// The highest gravity the transmitter takes.
inline constexpr float kMaxGravity = 10.0f;

// ConfigFlag1 bit 0: the transmitter measures an interface (clear: a level).
bool InterfaceService();

// `value` with `decimals` places ("%.Nf"), whatever the user's locale.
std::string FixedText(double value, int decimals);
// A gravity as the pages show it: three decimals ("%.3f").
std::string GravityText(float value);
// The number at the start of a text (blanks skipped), as the standard conversion reads it: 0 when
// the text does not start with one.
double TextNumber(std::string_view text);
// The same in single precision, as the transmitter's floats hold it.
float TextFloat(std::string_view text);
// A float field shows at most six integer digits: a value outside -999999 to 999999 (or not a
// number) shows as 999999.
float FieldValue(float value);
// A float as its field shows it: the shortest text that reads back as the same float.
std::string FieldText(float value);

// A command of the calibration pages that waits for its reply, with its own fresh block;
// `showErrors` as the block's flag. Its outcome goes to `check`; true when taken.
bool SendCalCommand(GlmxCommandCheck& check, int command, bool showErrors = true);
// A box with OK only, or OK and Cancel (true for OK), with a text of the program's library.
void CalBox(const char* symbol);
bool CalConfirm(const char* symbol);

}  // namespace kv::glmx
