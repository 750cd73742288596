#include "diagnostics/Jvp1DiagFile.h"

#include <algorithm>
#include <cstdint>

#include "diagnostics/DiagDevice.h"
#include "diagnostics/Jvp1DiagDevice.h"
#include "diagnostics/Jvp1DiagDialogs.h"
#include "diagnostics/SigRecordSets.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace ak = kv::appkit;

namespace {

constexpr std::uint32_t kDeviceIdBits = 0xFFFFFF;
constexpr float kHundredth = 0.01F;

// The bound names of a stored signature.
struct Stored {
    const char* bytes;
    const char* lower;
    const char* upper;
    const char* speed;
    int read;
};
const Stored& StoredOf(int curve) {
    static const Stored saved{"SignatureSaved", "SavedLowerSpringRangeScaled",
                              "SavedUpperSpringRangeScaled", "SavedSpeed", kCmdReadSavedSignature};
    static const Stored factory{"SignatureFactory", "FactoryLowerSpringRangeScaled",
                                "FactoryUpperSpringRangeScaled", "FactorySpeed",
                                kCmdReadFactorySignature};
    return curve == kFactorySignature ? factory : saved;
}

ak::SignatureBytes BytesOf(const char* name) {
    ak::SignatureBytes bytes{};
    const std::uint8_t* bound = BoundBytes(name);
    std::copy_n(bound, std::min(bytes.size(), Jvp1().parameters.Width(name)), bytes.begin());
    return bytes;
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

long Jvp1DeviceNumber() {
    return static_cast<long>(BoundValue<std::uint32_t>("DeviceID") & kDeviceIdBits);
}

int Jvp1DiagnosticFileIO(ak::DgnFile& file, int mode, ak::DgnFileChooser& chooser,
                         std::string& path, std::string& fileTag,
                         const std::function<std::tm()>& now) {
    return ak::OpenDiagnosticDataFile(file, mode == 1, chooser, path, fileTag, Tag(),
                                      Jvp1DeviceNumber(), Jvp1DgnGeneration(), now);
}

ak::DiagCurveSet Jvp1CurrentSignatureCurves() {
    return ak::SignatureCurves(BytesOf("SignatureIn"), BoundValue<float>("LowerSpringRange"),
                               BoundValue<float>("UpperSpringRange"));
}

ak::DiagCurveSet Jvp1StoredSignatureCurves(int curve) {
    const Stored& stored = StoredOf(curve);
    const auto pressure = [](const char* name) {
        return static_cast<float>(BoundValue<std::int16_t>(name)) * kHundredth;
    };
    return ak::SignatureCurves(BytesOf(stored.bytes), pressure(stored.lower),
                               pressure(stored.upper));
}

std::optional<ak::DiagCurveSet> ReadJvp1StoredSignature(ak::DiagDevice& device, int curve) {
    // Offline the server answers from the values held (the data file's).
    if (device.Send(StoredOf(curve).read) != 1) {
        return std::nullopt;
    }
    return Jvp1StoredSignatureCurves(curve);
}

float Jvp1StoredSignatureSpeed(int curve) {
    return static_cast<float>(BoundValue<std::uint8_t>(StoredOf(curve).speed));
}

ak::DiagDataFileOptions Jvp1DiagDataFileOptions() {
    ak::DiagDataFileOptions options;
    options.generation = Jvp1DgnGeneration();
    options.deviceNumber = Jvp1DeviceNumber;
    options.storedSignature = [](int curve) {
        Jvp1DiagDevice device;
        return ReadJvp1StoredSignature(device, curve);
    };
    options.storedSignatureSpeed = Jvp1StoredSignatureSpeed;
    options.recordAtTestTime = false;
    return options;
}

}  // namespace kv::jvp
