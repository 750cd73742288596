// The type codes of the parameter names, over all address tables, and what each address table
// holds beyond the names its rows use. Most names have one type everywhere; the few that differ
// between device families are listed per table.

#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include "tables/builtin/BuiltInTexts.h"

namespace kv::hartio::builtin {

namespace {

// Names are separated by blanks; no parameter name holds one.
struct TypeGroup {
    // Never 0 in these lists, because ParameterType returns 0 for a name it does not find.
    int type;
    // Names are compared whole and with their case, so "KP" and "Kp" are two names, as are
    // "Travel" and "Travel1".
    std::string_view names;
};
// One exception to the rule of one type per name: the type applies only in the tables listed with
// it. A name whose type differs between families has one row per type, and no table stands in two
// rows of the same name, so the order of the rows does not matter.
struct TableType {
    std::string_view name;
    int type;
    // The letters as TableName gives them for an AddressTableId, separated by blanks. "M" would
    // never match here, since the address enumeration has no such table.
    std::string_view tables;
};
// A list of names that belongs to one address table; the extra and the lacking names both use this
// form, so NamesOf can read either.
struct TableNames {
    AddressTableId table;
    std::string_view names;
};

// Adjacent string literals are joined without anything between them, so a line that is followed by
// another must end with a blank. Without it the last name of one line and the first of the next
// would become a single word, and neither name would be found. A name listed here has its type in
// every address table unless kTableTypes has a row for that name and table.
constexpr TypeGroup kTypes[] = {
    {1,
     "PollingAddress Preambles MaxDelayedResponses LoopsPerSubnode InstrPerLoop ScanOption "
     "MasterMode RetryCount PreambleCount ScanOperation ScanCmd SearchMethod EEPROMParam "
     "SubNode Loop LoopStatus NumberInstr DevicePreambles DataArray ChannelNum Spare "
     "BusyRetryCount MuxProtocol StopLowHighFlag ControllerEnable EEPROMInited "
     "ResetCounter PreTaskCt NormalOpen NumCalPoints bManual PushButtons LabelCode "
     "StackValue Zero Aggressiveness"},
    {2,
     "ScanAgeTime NumDevInList NumDevScanned LowerSpringRangeScaled UpperSpringRangeScaled "
     "RawSignal RawPosition LowPosStop HighPosStop P I D PAdj Beta PosComp DeadZone Range "
     "LowCalPressureAD HighCalPressureAD PWMZero PWMFull CPUCounter StdTightShutoff "
     "StdLowerPositionLimit StdUpperPositionLimit StdPositionErrorBand StdNearPosition "
     "StdLowSignal StdHighSignal StdLowCalSignal StdHighCalSignal StdLowPosStop "
     "StdHighPosStop StdSwitch1Value StdSwitch2Value CurrentStack SmallestStack StdPos "
     "StdSignal ExtraPosLow ExtraPosHigh PressureTime KP TI TD KD CBeta Password "
     "SavedLowerSpringRangeScaled SavedUpperSpringRangeScaled "
     "FactoryLowerSpringRangeScaled FactoryUpperSpringRangeScaled PCount OutRateLimit "
     "ManualResetBias CtrlDeadZone RawXmtrSig CtrlOut LevTime1 LevTime2 TimeFull TimeEmpty "
     "TimeWorking ValCount CodeNumber Kp Ti Td Kd DeadBand SigScaled SetpointScaled "
     "PosScaled PresScaled IPCurrent NonLin1 NonLin2 Res1 Res2 BiasAddAL BiasAdd SPComp "
     "PVComp TempComp PresAtmComp PosRemComp Pres3Comp PosIntComp Pres2Comp Pres1Comp "
     "PresPilotComp IPComp ADComp PosOutComp CalSpan CalOffset SpanCh0 OffsetCh0 SpanCh1 "
     "OffsetCh1 SpanCh2 OffsetCh2 SpanCh3 OffsetCh3 SpanCh4 OffsetCh4 SpanCh5 OffsetCh5 "
     "SpanCh6 OffsetCh6 SpanCh7 OffsetCh7 SpanCh8 OffsetCh8 SpanCh9 OffsetCh9 SpanCh10 "
     "OffsetCh10 SpanCh11 OffsetCh11 SpanCh12 OffsetCh12 LowPositionStop HighPositionStop "
     "LowTemperature HighTemperature Temperature Padjust PositionCompensationCoefficient "
     "Boost Reserved1 ReasonAutoTuneFailed PstFailedFlag PstDaysToNext "
     "PstMinutesIntoDayOfNext dynPosition dynSignal dynSetPoint dynPress1 dynPress2 "
     "dynSupplyPres dynPilotPress dynIPCurrent dynIPSetpoint dynPV dynSP"},
    {3, "TSerial SensorSerialNumber"},
    {4,
     "Sig SigPercent PVar SVar Pos Pres Pres2 Pres3 Pres4 Pressure2 Pressure3 Pressure4 "
     "Switch1Value Switch2Value Friction LowerSpringRange UpperSpringRange "
     "LowPressureActual HighPressureActual StartPos EndPos ManualPos ManualSig "
     "TightShutoff LowPositionLimit HighPositionLimit PositionErrorBand NearPosition "
     "OpenStopPercentage ActualPosition LowSignal HighSignal LowCalSignal HighCalSignal "
     "LowCalPressure HighCalPressure PresSlope PresOffset URV LRV Damping15 PWMSignal "
     "TULim TLLim TSpan SmoothTime SmoothValue PWMURV PWMLRV SignalSlope SignalConstant "
     "HallX0 HallX1 HallX2 HallX3 HallX4 PV SP LowPressure HighPressure LowCalXMtr "
     "HighCalXMtr InitialSetpoint LowPV HighPV LowSP HighSP LowSPLimit HighSPLimit "
     "LowAlarm HighAlarm RatioGain RatioBias LocalPV LocalSP XmtrSignal Level TempCircuit "
     "TempExternal SensorULim SensorLLim SensorSpan FixedSignal MeasuredSignal AlarmSignal "
     "LowerAlarm UpperAlarm SGCal SGSer SGLowerCal SGUpperCal SGLowerSer SGUpperSer "
     "DispVol DispWt DispHt DispDiam A1Head A2Head B1Head B2Head ATube BTube LevelMin "
     "LevelMax SGMeter SGMeterCal LowerSignal UpperSignal ZeroShift ReducedSpan SmartSm "
     "TempHallCal TempTubeCal TempTube UpperLevel Lowerlevel SGMeterFactCal SPSet "
     "SPInitial LSP USP LSPLimit USPLimit LAlarm UAlarm Pres1 Param3 SigSetpoint "
     "PosSetpoint Setpoint ClosedStopPercentage Rotation SupplyPres SupplyPresF "
     "TuneParameter3 TuneParameter4 CalValue dummyURV dummyLRV FixedValue MeasValue TV QV "
     "DVValueSlot0 DVValueSlot1 DVValueSlot2 DVValueSlot3 DVUpperLim DVLowerLim DVDamping "
     "DVMinSpan Position Pressure Pressure1 Signal SignalPercent SupplyLimLow "
     "SupplyLimHigh StuckLimit LinkageLimit UpperRangeValue LowerRangeValue PVvalue Value4 "
     "PstFriction PstLowerSpring PstUpperSpring PstBreakwayPressure pstDroop "
     "PstExhaustRate PstFillRate PstTravelLim PstPresureChangeLim PstRampingSpeed "
     "fReserved PstFrictionLowLim PstFrictionHighLim PstBreakoutLim PstDroopLim TVar QVar"},
    {5, "HallStartupTCIR SmartSmDB RawLevel SmoothedLevel LowerLevCal UpperLevCal"},
    {9,
     "MfgID DeviceType CmdRev TXRev SWRev HWRev Flags SignalUnits BurstCmd BurstMode "
     "PUnits SUnits cMaxIOCards cMaxIOChannels cMaxSubDevices MinPreambles MaxDevVariables "
     "ExtDevStatus cMaxDR cIOCard cChannel PosUnits PresUnits PresUnits3 FaultCode1 "
     "FaultCode2 FaultCode3 FaultCode4 FaultHistory1 FaultHistory2 FaultHistory3 "
     "FaultHistory4 DevMode Switch1Type Switch2Type Switch1 Switch2 Curve Type "
     "ConfigFlags1 ConfigFlags2 ConfigFlags3 ConfigFlags4 BumplessSpeed Language "
     "OptionConfigEx0 OptionConfigEx1 OptionConfigEx2 OptionConfigEx3 Mode ParamNumber "
     "ByteCount TransferFunc Units WriteProtect PrivLabel TUnits AICHWVer FlashMode "
     "TNumber ValidationCount ResetMode bRev bConfigured HWVersionInFlash PVUnits3 "
     "SPUnits3 SavedSpeed FactorySpeed LimitSwitch PVUnits SPUnits CtrlFlags CtrlMode "
     "CtrlEnable LevUnits3 LevUnits TempUnits3 SensorUnits NumberPreambles ConfigFlag1 "
     "ConfigFlag2 ConfigFlag3 DispVolUnits DispWtUnits DispHtUnits ConfigData1 ConfigData2 "
     "ConfigData3 ConfigData4 ConfigData5 ConfigData6 ConfigData7 SGCalibrate "
     "FaultCodeHist1 FaultCodeHist2 FaultCodeHist3 FaultCodeHist4 LCFlags FaultCode5 "
     "FaultCode6 FaultHistory5 FaultHistory6 Switch1Dir Switch2Dir SwitchInEnable SwitchIn "
     "SwitchIP DiagTest Param2 ProcFlag SwitchValue ControlMode StrokeSpeed PosErr1Enable "
     "PosErr2Enable Dir Sensor SubMode Samples PercentComplete BusyFlag Channel Shift "
     "WriteFlag ClearFaultsFlag TempPoint NumberOfTempPoint ShiftCh0 ShiftCh1 ShiftCh2 "
     "ShiftCh3 ShiftCh4 ShiftCh5 ShiftCh6 ShiftCh7 ShiftCh8 ShiftCh9 ShiftCh10 ShiftCh11 "
     "ShiftCh12 FramFlag TVUnits QVUnits BufferID BuffReadTag BuffReadLength PreamblesSTM "
     "DevVariablesCount ExtStatus LoopCurrentMode VarSlot0 VarSlot1 VarSlot2 ValSlot3 "
     "DVCodeSlot0 DVClassSlot0 DVUnitsSlot0 DVStatusSlot0 DVCodeSlot1 DVClassSlot1 "
     "DVUnitsSlot1 DVStatusSlot1 DVCodeSlot2 DVClassSlot2 DVUnitsSlot2 DVStatusSlot2 "
     "DVCodeSlot3 DVClassSlot3 DVUnitsSlot3 DVStatusSlot3 DevOpMode PVClass SVClass "
     "TVClass QVClass PVChannel HARTRevision DVCode DVUnitsCode DVClassCode DVFamilyCode "
     "LockCode LockStatus SubCmd PressureUnits FaultCode7 FaultCode8 FaultCode9 "
     "FaultHistory7 FaultHistory8 FaultHistory9 PositionError1Enable PositionError2Enable "
     "ProcessID Units4 PstFreezeFaultAnnunciation PstFreezePositionRetransmit "
     "PstScheduleEnabled pstFaultNo pstFileID pstFileVersion pstFileFlag dynMode "
     "dynSubMode dynPreUnits dynKeyStatus dynLength Categ Attrib Slot1 Slot2 Slot3 Slot4 "
     "QUnits Slot1VarCode Slot2VarCode Slot3VarCode Slot4VarCode"},
    {10,
     "ConfigureChgCount uDetectedDevices uSubDeviceIndex uManufID uExtDevType ResponseOpen "
     "ResponseClosed IPOutput IPOut Address AICMode Bias Checksum StatusSummary ParamSize "
     "BiasShift BiasTemp Hyster SPRaw PVRaw TempRaw PresAtm PosRemRaw Pres3Raw PosIntRaw "
     "Pres2Raw Pres1Raw PresPilotRaw IPRaw ADRaw PosOutRaw Offset Span CalTemp P50 "
     "OffsetHi SpanHi CalTempHi P50Hi TempAD CfgChgCount PstScheduleIntervalInDays "
     "PstDaysIntoIntervalToStart PstMinutesIntoScheduledDayToStart PstTravelTimeLim "
     "PstDwellTime PstBaseTimeDays PstBaseTimeMinutesIntoDay pstFilePosition"},
    {11,
     "DeviceID AssyNumber AnalogChanSat AnalogChanFixed Travel1 TimeOpen1 TimeClosed1 "
     "TimeNear1 Cycles1 SensorNumber DVSN"},
    {13, "Travel TimeOpen TimeClosed TimeNear Cycles Deadband pstSchTimeSinceReset"},
    {17, "Packet"},
    {103, "Date"},
    {104, "SubNodesInstalled"},
    {116, "InstrStatus"},
    {118, "SignatureIn SignatureSaved SignatureFactory SignatureSave"},
    {120, "Custom Data20"},
    {121, "Data21"},
    {122, "Data22"},
    {124, "Data24"},
    {132, "LongTag"},
    {140, "pstFileData"},
    {158, "LinearCor0 LinearCor8 LinearCor16 LinearCor24 Custom0 Custom8 Custom16 Custom24"},
    {160, "ADValue"},
    {161, "Data11"},
    {166, "BuffData"},
    {208, "Tag Message1 Message2 Message3 Message4 Descriptor1 Descriptor2"},
    {216, "Descriptor"},
    {232, "Message"},
};

// These names are absent from kTypes, so a table that none of a name's rows mentions gets 0.
// "Damping", for example, is 2 in table K and 4 in table L, but 0 in table D. Adding such a name
// to kTypes as well would give it a type in those remaining tables, while the rows here would
// still win in the tables they list.
constexpr TableType kTableTypes[] = {
    {"Dummy", 1, "D K J L"},
    {"Dummy", 9, "G6 G5 H6 H5"},
    {"Index", 2, "D"},
    {"Index", 9, "G6 G5"},
    {"Param", 9, "J"},
    {"Param", 10, "K G6 G5 H6 H5"},
    {"Speed", 9, "K G6 G5 H6 H5"},
    {"Speed", 10, "J"},
    {"LowTemp", 2, "G6 G5"},
    {"LowTemp", 4, "K"},
    {"HighTemp", 2, "G6 G5"},
    {"HighTemp", 4, "K"},
    {"Temp", 2, "G6 G5"},
    {"Temp", 4, "K J"},
    {"Damping", 2, "K J G6 G5 H6 H5"},
    {"Damping", 4, "L"},
    {"PositionTime1", 2, "K J"},
    {"PositionTime1", 4, "G6 G5 H6 H5"},
    {"PositionTime2", 2, "K J"},
    {"PositionTime2", 4, "G6 G5"},
    {"TuneParameter1", 1, "G6 G5 H6 H5"},
    {"TuneParameter1", 4, "K J"},
    {"TuneParameter2", 2, "G6 G5 H6 H5"},
    {"TuneParameter2", 4, "K J"},
    {"OptionConfig", 9, "K"},
    {"OptionConfig", 116, "G6 G5 H6 H5"},
    {"AlarmCode", 1, "K J"},
    {"AlarmCode", 9, "L G6 G5 H6 H5"},
    {"Key", 4, "K"},
    {"Key", 10, "G6 G5 H6 H5"},
    {"RawPressure", 2, "G6 G5 H6 H5"},
    {"RawPressure", 10, "J"},
    {"WriteMode", 9, "G6 G5"},
    {"WriteMode", 10, "H6 H5"},
};

// Each address table has one row. The names here carry no type of their own: it still comes from
// ParameterType, so "Index" in the G6 row is 9 by way of kTableTypes, and a new name needs an
// entry in one of the type lists too.
constexpr TableNames kExtraNames[] = {
    {AddressTableId::D, "SignalUnits"},
    {AddressTableId::L, "URV LRV"},
    {AddressTableId::J,
     "LowerSpringRangeScaled UpperSpringRangeScaled LowPosStop HighPosStop StopLowHighFlag "
     "Data21 SignatureSave AICMode AICHWVer"},
    {AddressTableId::K, "Pressure2 Pressure3 Pressure4 SignatureSaved SignatureFactory"},
    {AddressTableId::G6,
     "SignalUnits ExtDevStatus DevMode dummyURV dummyLRV PWMSignal Offset Span CalTemp P50 "
     "OffsetHi SpanHi CalTempHi P50Hi Index Channel Shift CalSpan CalOffset WriteFlag"},
    {AddressTableId::G5,
     "SignalUnits PWMSignal Offset Span CalTemp P50 OffsetHi SpanHi CalTempHi P50Hi Index "
     "Channel Shift CalSpan CalOffset WriteFlag"},
    {AddressTableId::H6,
     "SignalUnits ExtDevStatus DevMode SigScaled SetpointScaled PosScaled PresScaled "
     "StatusSummary ProcFlag SupplyPresF dummyURV dummyLRV PWMSignal"},
    {AddressTableId::H5,
     "SignalUnits SigScaled SetpointScaled PosScaled PresScaled StatusSummary ProcFlag "
     "SupplyPresF PWMSignal"},
};

// Names these tables leave out although their rows use them: a request that sends one cannot be
// built, and a reply stops at it. The older applications were written against the tables as
// they are, so the gaps stay.
constexpr TableNames kLackingNames[] = {
    {AddressTableId::J, "ParamNumber"},
    {AddressTableId::H6, "Curve URV LRV"},
    {AddressTableId::H5, "Curve"},
};

// Calls f with each blank-separated word of the list; stops when f returns true.
template <class F>
bool AnyWord(std::string_view list, F f) {
    // An empty list never calls f and gives false. "K J" gives "K" with two characters removed,
    // then "J" with one, and the list is empty.
    while (!list.empty()) {
        // Without a further blank find gives npos, and the min turns that into the end of the
        // list, so the last word needs no blank behind it. Two blanks in a row would hand f an
        // empty word.
        const std::size_t end = std::min(list.find(' '), list.size());
        // The result serves two uses: a search returns true on its match and learns whether there
        // was one, while a collector returns false each time so that it sees the whole list.
        if (f(list.substr(0, end))) {
            return true;
        }
        // Removes the word and its blank. The last word has no blank, so end + 1 would be one past
        // the size, and remove_prefix with more than the size is undefined behavior.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

// Flattens the groups into one map from name to type, so that a lookup need not walk the long
// lists. The keys are views into string literals, which live as long as the program, so no name is
// copied and no key can dangle.
std::unordered_map<std::string_view, int> BuildCommonTypes() {
    std::unordered_map<std::string_view, int> types;
    for (const TypeGroup& group : kTypes) {
        AnyWord(group.names, [&](std::string_view name) {
            // emplace does not overwrite: if a name stood in two groups, the earlier group's type
            // would stay.
            types.emplace(name, group.type);
            return false;
        });
    }
    return types;
}

// Collects the names in the order they are written. The views point into string literals and stay
// valid after the call; a table without a row gives an empty vector.
std::vector<std::string_view> NamesOf(std::span<const TableNames> lists, AddressTableId table) {
    std::vector<std::string_view> names;
    for (const TableNames& list : lists) {
        // The loop goes on after a match, so a table with several rows would get the names of all
        // of them, one row after the other.
        if (list.table == table) {
            AnyWord(list.names, [&names](std::string_view name) {
                names.push_back(name);
                return false;
            });
        }
    }
    return names;
}

}  // namespace

// Looks for a row made for this table first and asks the common map only when there is none, so a
// special type wins over a common one. The lacking names are not considered: "Curve" still gives 9
// for table H6, although that table leaves it out. A caller that fills an address table has to
// apply LackingParameterNames itself.
int ParameterType(AddressTableId table, std::string_view name) {
    for (const TableType& special : kTableTypes) {
        const auto isTable = [table](std::string_view word) { return word == TableName(table); };
        // The name is compared first, so the table letters are split only for rows of the wanted
        // name.
        if (special.name == name && AnyWord(special.tables, isTable)) {
            return special.type;
        }
    }
    // Built on the first call that gets this far and kept for the rest of the program. The
    // language makes this initialization safe when several threads arrive at once, and the map is
    // const afterwards, so lookups need no lock.
    static const std::unordered_map<std::string_view, int> common = BuildCommonTypes();
    const auto found = common.find(name);
    return found == common.end() ? 0 : found->second;
}

// For table L this gives "URV" and "LRV", in that order.
std::vector<std::string_view> ExtraParameterNames(AddressTableId table) {
    return NamesOf(kExtraNames, table);
}

// Only J, H6 and H5 have such a list; the other tables get an empty vector, which means that
// nothing is left out.
std::vector<std::string_view> LackingParameterNames(AddressTableId table) {
    return NamesOf(kLackingNames, table);
}

}  // namespace kv::hartio::builtin
