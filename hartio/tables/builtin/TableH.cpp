// Tables H6 and H5: the newer positioner. It answers most of the G6 commands, with its own
// status, diagnostics and partial-stroke-test commands; H5 is the same device at universal
// revision 5.

#include "tables/builtin/BuiltInTexts.h"

namespace kv::hartio::builtin {

namespace {

constexpr int kHRemovedFromG6[] = {235, 35,  40,  45,  46,  139, 140,
                                   167, 169, 172, 176, 191, 192, 217};
constexpr std::string_view kChangedInH6 =
    "48:Read Addl Status,<FaultCode1,<FaultCode2,<FaultCode3,<FaultCode4,<FaultCode5"
    ",<FaultCode6,<ExtStatus,<DevOpMode,<AnalogChanSat,<AnalogChanFixed,<FaultCode7"
    ",<FaultCode8,<FaultCode9;"
    "107:WriteBurstTransmitterVar,>Slot1VarCode,>Slot2VarCode,>Slot3VarCode,>Slot4VarCode;"
    "1:Read Primary Var,<PosUnits,<Position;"
    "2:Read Current,<Signal,<SignalPercent;"
    "3:Read All Var,<Signal,<PosUnits,<Position,<PresUnits3,<Pressure,<PVUnits,<PVvalue"
    ",<Units4,<Value4;"
    "33:Read Vars,>Slot1,>Slot2,>Slot3,>Slot4,<Slot1,<PUnits,<PVar,<Slot2,<SUnits,<SVar"
    ",<Slot3,<TUnits,<TVar,<Slot4,<QUnits,<QVar;"
    "131:Read Dynamic Info,<dynPosition,<dynSignal,<dynSetPoint,<dynPress1,<dynPress2"
    ",<dynSupplyPres,<dynPilotPress,<dynIPCurrent,<dynIPSetpoint,<dynPV,<dynSP,<dynMode"
    ",<dynSubMode,<dynPreUnits,<dynKeyStatus,<dynLength;"
    "136:Read Status,<FaultCode1,<FaultCode2,<FaultCode3,<FaultCode4,<FaultCode5"
    ",<FaultCode6,<FaultCode7,<FaultCode8,<FaultCode9,<Dummy,<Dummy,<Dummy,<Dummy,<Dummy"
    ",<Dummy,<Dummy,<FaultHistory1,<FaultHistory2,<FaultHistory3,<FaultHistory4"
    ",<FaultHistory5,<FaultHistory6,<FaultHistory7,<FaultHistory8,<FaultHistory9,<Dummy"
    ",<Dummy,<Dummy,<Dummy,<Dummy,<Dummy,<Dummy;"
    "141:Read Raw Data,<RawSignal,<RawPosition,<RawPressure,<IPOutput,<LowPositionStop"
    ",<HighPositionStop,<Temperature,<LowTemperature,<HighTemperature,<IPCurrent;"
    "143:Read Temperature,<Temperature,<LowTemperature,<HighTemperature;"
    "165W:Write Config Data,>ConfigFlags1,>ConfigFlags2,>ConfigFlags3,>ConfigFlags4"
    ",>TightShutoff,>LowPositionLimit,>HighPositionLimit,>fReserved,>BumplessSpeed"
    ",>StrokeSpeed,>PressureUnits,>Language;"
    "173W:Write PID,>P,>I,>D,>Padjust,>Beta,>Damping,>PositionCompensationCoefficient"
    ",>DeadZone,>Boost,>NonLin2,>Reserved1,>ReasonAutoTuneFailed;"
    "175W:Write Error Limits,>PositionErrorBand,>PositionError1Enable,>PositionTime1"
    ",>PositionError2Enable,>SupplyLimLow,>SupplyLimHigh,>NearPosition,>StuckLimit"
    ",>LinkageLimit;"
    "201:Read All Pressures,<Pressure1,<Pressure2,<Pressure3,<Pressure4;"
    "207:Read URV LRV,<UpperRangeValue,<LowerRangeValue;"
    "210:Read Config Data,<ConfigFlags1,<ConfigFlags2,<ConfigFlags3,<ConfigFlags4"
    ",<TightShutoff,<LowPositionLimit,<HighPositionLimit,<fReserved,<BumplessSpeed"
    ",<StrokeSpeed,<PressureUnits,<Language;"
    "212:Read Error Limits,<PositionErrorBand,<PositionError1Enable,<PositionTime1"
    ",<PositionError2Enable,<SupplyLimLow,<SupplyLimHigh,<NearPosition,<StuckLimit"
    ",<LinkageLimit;"
    "216:Read PID,<P,<I,<D,<Padjust,<Beta,<Damping,<PositionCompensationCoefficient"
    ",<DeadZone,<Boost,<NonLin2,<Reserved1,<ReasonAutoTuneFailed;"
    "233W:Set Cal Data,>TempPoint,>TempAD,>SpanCh0,>OffsetCh0,>SpanCh1,>OffsetCh1,>SpanCh2"
    ",>OffsetCh2,>SpanCh3,>OffsetCh3,>SpanCh4,>OffsetCh4,>SpanCh5,>OffsetCh5,>SpanCh6"
    ",>OffsetCh6,>SpanCh7,>OffsetCh7,>SpanCh8,>OffsetCh8,>SpanCh9,>OffsetCh9,>SpanCh10"
    ",>OffsetCh10,>SpanCh11,>OffsetCh11,>SpanCh12,>OffsetCh12;"
    "236:Read Cal Data,>TempPoint,<TempPoint,<TempAD,<SpanCh0,<OffsetCh0,<SpanCh1"
    ",<OffsetCh1,<SpanCh2,<OffsetCh2,<SpanCh3,<OffsetCh3,<SpanCh4,<OffsetCh4,<SpanCh5"
    ",<OffsetCh5,<SpanCh6,<OffsetCh6,<SpanCh7,<OffsetCh7,<SpanCh8,<OffsetCh8,<SpanCh9"
    ",<OffsetCh9,<SpanCh10,<OffsetCh10,<SpanCh11,<OffsetCh11,<SpanCh12,<OffsetCh12;"
    "251:Test Process,<BusyFlag,<PercentComplete,<ProcessID;";

constexpr std::string_view kAddedInH6 =
    "242W:Write Transmitter Values,>PosUnits,>UpperRangeValue,>LowerRangeValue;"
    "146:Read PST Result,<PstFailedFlag,<PstFriction,<PstLowerSpring,<PstUpperSpring"
    ",<PstBreakwayPressure,<pstDroop,<PstExhaustRate,<PstFillRate;"
    "194:Set PST Schedule,>PstScheduleIntervalInDays,>PstDaysIntoIntervalToStart"
    ",>PstMinutesIntoScheduledDayToStart;"
    "195:Set PST Config,>PstTravelLim,>PstPresureChangeLim,>PstTravelTimeLim"
    ",>PstRampingSpeed,>PstDwellTime,>PstFrictionLowLim,>PstFrictionHighLim,>PstBreakoutLim"
    ",>PstDroopLim,>PstFreezeFaultAnnunciation,>PstFreezePositionRetransmit"
    ",>PstScheduleEnabled;"
    "196:Set PST Base Time,>PstBaseTimeDays,>PstBaseTimeMinutesIntoDay,<PstDaysToNext"
    ",<PstMinutesIntoDayOfNext;"
    "197:Clear PST Flag,>pstFaultNo;"
    "198:Read Log File,>pstFileID,>pstFileVersion,>pstFileFlag,>pstFilePosition,<pstFileID"
    ",<pstFileVersion,<pstFileFlag,<pstFileData;"
    "218:Read PST Schedule,<PstScheduleIntervalInDays,<PstDaysIntoIntervalToStart"
    ",<PstMinutesIntoScheduledDayToStart,<PstScheduleEnabled,<PstDaysToNext"
    ",<PstMinutesIntoDayOfNext,<pstSchTimeSinceReset;"
    "219:Read PST Config,<PstTravelLim,<PstPresureChangeLim,<PstTravelTimeLim"
    ",<PstRampingSpeed,<PstDwellTime,<PstFrictionLowLim,<PstFrictionHighLim,<PstBreakoutLim"
    ",<PstDroopLim,<PstFreezeFaultAnnunciation,<PstFreezePositionRetransmit"
    ",<PstScheduleEnabled;"
    "246:ReadFaultBehv,>Categ,<Categ,<Attrib;"
    "247:WriteFaultBehv,>Categ,>Attrib;";

constexpr int kRemovedFromH6InH5[] = {7, 8, 9, 20, 21, 22, 54, 71, 72, 73, 76, 105, 171, 215};
constexpr std::string_view kChangedInH5 =
    "0:Ask Address,<Dummy,<MfgID,<DeviceType,<Preambles,<CmdRev,<TXRev,<SWRev,<HWRev,<Flags"
    ",<DeviceID;"
    "6W:Write Polling Address,>PollingAddress;"
    "11:Read ID by Tag,>Tag,<Dummy,<MfgID,<DeviceType,<Preambles,<CmdRev,<TXRev,<SWRev"
    ",<HWRev,<Flags,<DeviceID;"
    "15:Read Device Info,<AlarmCode,<TransferFunc,<Units,<dummyURV,<dummyLRV,<Damping15"
    ",<WriteProtect,<PrivLabel;"
    "48:Read Addl Status,<FaultCode1,<FaultCode2,<FaultCode3,<FaultCode4,<FaultCode5"
    ",<FaultCode6,<ExtDevStatus,<DevMode,<AnalogChanSat,<AnalogChanFixed,<FaultCode7"
    ",<FaultCode8,<FaultCode9;";

}  // namespace

TableDerivation TableH6FromG6() {
    return {kHRemovedFromG6, kChangedInH6, kAddedInH6};
}

TableDerivation TableH5FromH6() {
    return {kRemovedFromH6InH5, kChangedInH5, {}};
}

}  // namespace kv::hartio::builtin
