#pragma once
// The device data file of the table-driven positioners over their bound variables: the [DATA]
// rows that carry one bound variable each (numbers, texts, the HART date, 24-bit values,
// response times in tenths), the rows of the device report's three signature records, the
// reading of those records through the bound scratch values the signature commands fill, and
// the identity a load keeps while the program is online. A program lists its own rows with
// these builders (the table and the conversions only it has stay with the program).
//
// `Context` is the program's context type: it offers
//     static std::span<std::uint8_t> Slot(std::string_view name);  // a bound variable's bytes
//     ReportSignatures& Signatures();                               // the signature rows only
// UI thread, like the bound values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/DumpFile.h"
#include "datafile/KeyedDataFile.h"
#include "report/BoundDeviceReport.h"

namespace kv::appkit {

// The options of a positioner's own ".dp1" files: its folder key, its one filter for opening and
// saving, its extension, the newest data-file kind.
inline DumpFileOptions PositionerDumpFileOptions(const char* folderKey, const char* filter,
                                                 const char* extension) {
    DumpFileOptions options;
    options.folderKey = folderKey;
    options.openFilter = filter;
    options.saveFilter = filter;
    options.defaultExtension = extension;
    options.fileKind = &NewestDataFileKind;
    return options;
}

// A parameter name as a template argument, so each row's functions are plain function pointers.
template <std::size_t N>
struct BoundName {
    char text[N];
    constexpr BoundName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// The text of a bound text field up to its first zero.
std::string BoundFieldText(std::span<const std::uint8_t> slot);
// Cut to the field's characters; the rest of the field, terminator included, is zero.
void PutBoundFieldText(std::span<std::uint8_t> slot, const std::string& text);
// Day, month, year - 1900 as "%02d%02d%04d" day, month, year; and back ("%2d%2d%4d").
std::string HartDateValue(std::span<const std::uint8_t> date);
void PutHartDateValue(std::span<std::uint8_t> date, const std::string& text);

// The value checks of the rows below: a HART date "ddmmyyyy"; a response time in seconds that
// fits the device's tenths.
bool HartDateText(std::string_view text);
bool TenthsValue(std::string_view text);
bool Low24Value(std::string_view text);
// The keys of the three signature records (ReadSignatureRecords) with their checks.
std::span<const DataKeyRule> SignatureRecordRules();

template <class Context>
struct BoundKeys {
    using Key = DataKey<Context>;

    template <class T>
    static T Get(std::string_view name) {
        const std::span<std::uint8_t> slot = Context::Slot(name);
        T value{};
        std::memcpy(&value, slot.data(), std::min(sizeof(T), slot.size()));
        return value;
    }
    template <class T>
    static void Put(std::string_view name, T value) {
        const std::span<std::uint8_t> slot = Context::Slot(name);
        std::memcpy(slot.data(), &value, std::min(sizeof(T), slot.size()));
    }

    template <BoundName N, class T>
    static std::string WriteInt(Context&) {
        return std::to_string(static_cast<long>(Get<T>(N.view())));
    }
    template <BoundName N, class T>
    static void ReadInt(Context&, const std::string& text) {
        Put<T>(N.view(), static_cast<T>(DataLong(text)));
    }
    template <BoundName N>
    static std::string WriteReal(Context&) {
        return RealValue(Get<float>(N.view()));
    }
    template <BoundName N>
    static void ReadReal(Context&, const std::string& text) {
        Put<float>(N.view(), static_cast<float>(DataReal(text)));
    }
    template <BoundName N>
    static std::string WriteText(Context&) {
        return QuotedValue(BoundFieldText(Context::Slot(N.view())));
    }
    template <BoundName N>
    static void ReadText(Context&, const std::string& text) {
        PutBoundFieldText(Context::Slot(N.view()), text);
    }
    template <BoundName N>
    static std::string WriteDate(Context&) {
        return HartDateValue(Context::Slot(N.view()));
    }
    template <BoundName N>
    static void ReadDate(Context&, const std::string& text) {
        PutHartDateValue(Context::Slot(N.view()), text);
    }
    // 24-bit values held in 32 bits: "%u" written, the low 24 bits read.
    template <BoundName N>
    static std::string WriteLow24(Context&) {
        return std::to_string(Get<std::uint32_t>(N.view()));
    }
    template <BoundName N>
    static void ReadLow24(Context&, const std::string& text) {
        Put<std::uint32_t>(N.view(), static_cast<std::uint32_t>(DataLong(text)) & kLow24Bits);
    }
    // Response times: tenths of a second in the device, seconds in the file.
    template <BoundName N>
    static std::string WriteTenths(Context&) {
        return RealValue(Get<std::uint16_t>(N.view()) * 0.1);
    }
    template <BoundName N>
    static void ReadTenths(Context&, const std::string& text) {
        Put<std::uint16_t>(N.view(), static_cast<std::uint16_t>(DataReal(text) * 10));
    }

    // Byte lists ("%03d" each, no separator); the bytes a short text does not give are
    // `Missing`.
    template <BoundName N>
    static std::string WriteBytes(Context&) {
        return ThreeDigitList(Context::Slot(N.view()));
    }
    template <BoundName N, int Missing>
    static void ReadBytes(Context&, const std::string& text) {
        const std::span<std::uint8_t> slot = Context::Slot(N.view());
        const std::vector<int> numbers = ThreeDigitNumbers(text, slot.size(), Missing);
        for (std::size_t i = 0; i < slot.size() && i < numbers.size(); ++i) {
            slot[i] = static_cast<std::uint8_t>(numbers[i]);
        }
    }

    template <BoundName N, class T>
    static constexpr Key Int(const char* key) {
        return {key, &WriteInt<N, T>, &ReadInt<N, T>, "", &IntegerValue<T>};
    }
    template <BoundName N>
    static constexpr Key Real(const char* key) {
        return {key, &WriteReal<N>, &ReadReal<N>, "", &RealNumberValue};
    }
    template <BoundName N>
    static constexpr Key Text(const char* key, const char* absent = "") {
        return {key, &WriteText<N>, &ReadText<N>, absent};
    }
    template <BoundName N>
    static constexpr Key Date(const char* key) {
        return {key, &WriteDate<N>, &ReadDate<N>, "", &HartDateText};
    }
    template <BoundName N>
    static constexpr Key Low24(const char* key) {
        return {key, &WriteLow24<N>, &ReadLow24<N>, "", &Low24Value};
    }
    template <BoundName N>
    static constexpr Key Tenths(const char* key) {
        return {key, &WriteTenths<N>, &ReadTenths<N>, "", &TenthsValue};
    }
    template <BoundName N, int Missing>
    static constexpr Key Bytes(const char* key) {
        return {key, &WriteBytes<N>, &ReadBytes<N, Missing>};
    }

    // The signature records' rows: written from the records, read by ReadSignatureRecords.
    template <SignatureSummary ReportSignatures::*Record>
    static std::string WriteSignature(Context& context) {
        return ThreeDigitList((context.Signatures().*Record).signature);
    }
    template <SignatureSummary ReportSignatures::*Record, std::int16_t SignatureSummary::*Field>
    static std::string WriteSpring(Context& context) {
        return std::to_string((context.Signatures().*Record).*Field);
    }
    template <SignatureSummary ReportSignatures::*Record>
    static std::string WriteSpeed(Context& context) {
        return std::to_string((context.Signatures().*Record).speed);
    }

    // "OptionConfig" bits 0..1 (its first byte): the actuator pressure sensors. Without one the
    // pressure reads as 0, on writing and after reading the option byte.
    static bool NoPressureSensor() {
        return (Context::Slot("OptionConfig")[0] & kPressureSensorBits) == 0;
    }
    static void ClearPressureWithoutSensor() {
        if (NoPressureSensor()) {
            Put<float>("Pres", 0.0F);
        }
    }
    static std::string WritePressure(Context& context) {
        ClearPressureWithoutSensor();
        return WriteReal<"Pres">(context);
    }
    // The units the pages show position and signal in, whatever the file holds: percent and mA.
    static void PutPageUnits() {
        Put<std::uint8_t>("PosUnits", kPercentUnits);
        Put<std::uint8_t>("SignalUnits", kMilliampUnits);
    }
    // The firmware number of the three revisions (hardware x 10000 + transmitter x 100 + software)
    // and the characterization's index in bits 4..6 of "ConfigFlags2".
    static std::uint16_t FirmwareNumber(int hardware) {
        return static_cast<std::uint16_t>(hardware * 10000 + Get<std::uint8_t>("TXRev") * 100 +
                                          Get<std::uint8_t>("SWRev"));
    }
    static std::int16_t CharacterizationIndex() {
        return static_cast<std::int16_t>((Get<std::uint8_t>("ConfigFlags2") >> 4) & 0x07);
    }

    static constexpr std::uint32_t kLow24Bits = 0xFFFFFF;
    static constexpr std::uint8_t kPressureSensorBits = 0x03;
    static constexpr std::uint8_t kPercentUnits = 57;
    static constexpr std::uint8_t kMilliampUnits = 39;
};

// The bytes of a bound variable by parameter name, as a program finds them.
using BoundSlotLookup = std::span<std::uint8_t> (*)(std::string_view name);

// Reads the three records (saved, baseline, current, in this order) as the device's signature
// commands deliver them: the spring ranges, the speed and the 18 bytes go first into the bound
// scratch values "LowerSpringRangeScaled", "UpperSpringRangeScaled", "Speed" and "SignatureIn",
// then into the record; afterwards the scratch values hold the current record. An absent or
// short value gives 0 for what it lacks.
void ReadSignatureRecords(const std::filesystem::path& file, BoundSlotLookup slot,
                          ReportSignatures& records);

// The bound variables a load keeps while the program is online: the connected device's
// identity, since the server addresses the device by it and the command rules choose commands
// by its revisions; the file's would describe another device.
class KeptBoundValues {
public:
    KeptBoundValues(std::span<const std::string_view> names, BoundSlotLookup slot);
    // Writes the kept bytes back over whatever a load put there.
    void PutBack() const;

private:
    std::span<const std::string_view> m_names;
    BoundSlotLookup m_slot;
    std::vector<std::vector<std::uint8_t>> m_bytes;
};

}  // namespace kv::appkit
