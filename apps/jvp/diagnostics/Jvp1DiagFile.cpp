/*
 * Finds the positioner's signatures in the bound variables by name, turns them into pressure
 * curves, and supplies the settings with which the shared code opens and writes the data files. A
 * curve number selects a row of variable names, the named variables are copied into a held
 * signature, and that copy is scaled into curves. Nothing is cached here: each call takes what the
 * variables hold at that moment, so a read command has to come first when fresh device values are
 * wanted.
 */
#include "diagnostics/Jvp1DiagFile.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "diagnostics/DiagDevice.h"
#include "diagnostics/Jvp1DiagDevice.h"
#include "diagnostics/SigRecordSets.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace ak = kv::appkit;

namespace {

// Masks off the top byte of the 32-bit variable: 0x01ABCDEF becomes 0xABCDEF.
constexpr std::uint32_t kDeviceIdBits = 0xFFFFFF;
// The stored signatures keep their spring range in hundredths of the pressure unit.
constexpr float kHundredth = 0.01F;

// Indexed directly by curve number, so the rows must stay in the order current (0), saved (1),
// factory (2). The two spring names of a row are either both given or both null, because only the
// lower one is tested.
constexpr std::array<Jvp1StoredSignature, 3> kStoredSignatures{{
    {kCmdReadSignature, "SignatureIn", "Speed", nullptr, nullptr},
    {kCmdReadSavedSignature, "SignatureSaved", "SavedSpeed", "SavedLowerSpringRangeScaled",
     "SavedUpperSpringRangeScaled"},
    {kCmdReadFactorySignature, "SignatureFactory", "FactorySpeed", "FactoryLowerSpringRangeScaled",
     "FactoryUpperSpringRangeScaled"},
}};

// Copies no more than the smaller of the two sizes: a shorter variable leaves zeros at the end of
// the array, a longer one is cut off.
ak::SignatureBytes BytesOf(const char* name) {
    ak::SignatureBytes bytes{};
    const std::uint8_t* bound = BoundBytes(name);
    std::copy_n(bound, std::min(bytes.size(), Jvp1().parameters.Width(name)), bytes.begin());
    return bytes;
}

// A speed of one or two bytes, as wide as its variable.
int SpeedOf(const char* name) {
    return Jvp1().parameters.Width(name) >= sizeof(std::uint16_t)
               ? static_cast<int>(BoundValue<std::uint16_t>(name))
               : static_cast<int>(BoundValue<std::uint8_t>(name));
}

// Read as signed, so a stored -250 gives -2.5 and not a large positive pressure.
float Hundredths(const char* name) {
    return static_cast<float>(BoundValue<std::int16_t>(name)) * kHundredth;
}

std::string Tag() {
    return Jvp1().parameters.Text("Tag");
}

}  // namespace

ak::DgnFileGeneration Jvp1DgnGeneration() {
    ak::DgnFileGeneration generation = ak::DgnGenerationJvp10();
    generation.wholeValues = true;
    // The header right-aligns a tag of fewer than eight characters: the blanks in front are the
    // header's, not the tag's, or the device's own file would be refused as another device's.
    generation.trimLeadingTagBlanks = true;
    return generation;
}

// At most 16777215 after the mask, so the value fits a 32-bit long and is never negative.
long Jvp1DeviceNumber() {
    return static_cast<long>(BoundValue<std::uint32_t>("DeviceID") & kDeviceIdBits);
}

int Jvp1DiagnosticFileIO(ak::DgnFile& file, int mode, ak::DgnFileChooser& chooser,
                         std::string& path, std::string& fileTag,
                         const std::function<std::tm()>& now) {
    // Only mode 1 passes true here; any other number counts as opening for reading.
    return ak::OpenDiagnosticDataFile(file, mode == 1, chooser, path, fileTag, Tag(),
                                      Jvp1DeviceNumber(), Jvp1DgnGeneration(), now);
}

const Jvp1StoredSignature& Jvp1StoredSignatureOf(int curve) {
    const bool stored = curve == kSavedSignature || curve == kFactorySignature;
    // The index cannot leave the table: a curve of -1 or 3 is not a stored one and falls back to
    // row 0.
    return kStoredSignatures[static_cast<std::size_t>(stored ? curve : kCurrentSignature)];
}

Jvp1HeldSignature Jvp1HeldSignatureOf(int curve) {
    const Jvp1StoredSignature& names = Jvp1StoredSignatureOf(curve);
    Jvp1HeldSignature held;
    held.counts = BytesOf(names.counts);
    held.speed = SpeedOf(names.speed);
    if (names.lower == nullptr) {
        held.lower = BoundValue<float>("LowerSpringRange");
        held.upper = BoundValue<float>("UpperSpringRange");
    } else {
        // These two are hundredths and need scaling; the float pair above is already in pressure
        // units.
        held.lower = Hundredths(names.lower);
        held.upper = Hundredths(names.upper);
    }
    return held;
}

ak::DiagCurveSet Jvp1SignatureCurves(const Jvp1HeldSignature& held) {
    return ak::SignatureCurves(held.counts, held.lower, held.upper);
}

ak::DiagCurveSet Jvp1SignatureCurves(int curve) {
    return Jvp1SignatureCurves(Jvp1HeldSignatureOf(curve));
}

std::optional<ak::DiagCurveSet> ReadJvp1StoredSignature(ak::DiagDevice& device, int curve) {
    // Offline the server answers from the values held (the data file's).
    if (device.Send(Jvp1StoredSignatureOf(curve).command) != 1) {
        // Any status but 1 ends here, before the variables are looked at, so values left from an
        // earlier read are not passed off as the answer to this one.
        return std::nullopt;
    }
    return Jvp1SignatureCurves(curve);
}

// Sends no command: the speed is the one the last read of this curve left in its variable.
float Jvp1StoredSignatureSpeed(int curve) {
    return static_cast<float>(Jvp1HeldSignatureOf(curve).speed);
}

ak::DiagDataFileOptions Jvp1DiagDataFileOptions() {
    ak::DiagDataFileOptions options;
    options.generation = Jvp1DgnGeneration();
    options.deviceNumber = Jvp1DeviceNumber;
    // Makes its own device object for each call, so the options hold no reference to a page or its
    // device.
    options.storedSignature = [](int curve) {
        Jvp1DiagDevice device;
        return ReadJvp1StoredSignature(device, curve);
    };
    options.storedSignatureSpeed = Jvp1StoredSignatureSpeed;
    options.recordAtTestTime = false;
    return options;
}

}  // namespace kv::jvp
