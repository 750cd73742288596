// Table J and its block parameter table Q: the first valve positioner family.

#include "tables/builtin/BuiltInTexts.h"

namespace kv::hartio::builtin {

namespace {

constexpr std::string_view kTableJ =
    "0:Ask Address,<Dummy,<MfgID,<DeviceType,<Preambles,<CmdRev,<TXRev,<SWRev,<HWRev,<Flags"
    ",<DeviceID;"
    "1:Read Primary Var,<PosUnits,<Pos;"
    "2:Read Current,<Sig,<SigPercent;"
    "3:Read All Var,<Sig,<PosUnits,<Pos,<PresUnits3,<Pres,<PVUnits3,<PV,<SPUnits3,<SP;"
    "6:Write Polling Address,>PollingAddress;"
    "11:Read ID by Tag,>Tag,<Dummy,<MfgID,<DeviceType,<Preambles,<CmdRev,<TXRev,<SWRev"
    ",<HWRev,<Flags,<DeviceID;"
    "12:Read Message,<Message;"
    "13:Read Tag and Descriptor,<Tag,<Descriptor,<Date;"
    "14:Read Transducer Info,<TSerial,<TUnits,<TULim,<TLLim,<TSpan;"
    "15:Read PV Output Info,<AlarmCode,<TransferFunc,<Units,<URV,<LRV,<Damping15"
    ",<WriteProtect,<PrivLabel;"
    "16:Read Assembly Number,<AssyNumber;"
    "17:Write Message,>Message;"
    "18:Write Tag and Descriptor,>Tag,>Descriptor,>Date;"
    "19:Write Assembly Number,>AssyNumber;"
    "38:Reset Config Changed;"
    "42:Reset;"
    "48:Read Addl Status,<FaultCode1,<FaultCode2,<FaultCode3,<FaultCode4;"
    "108:Burst Mode Cmd,>BurstCmd;"
    "109:Burst Mode Control,>BurstMode;"
    "249:Read Mode,<Mode;"
    "135:Set Manual Mode;"
    "136:Read Status,<FaultCode1,<FaultCode2,<FaultCode3,<FaultCode4;"
    "137:Read Limit Switch,<LimitSwitch;"
    "138:Clear Faults;"
    "139:Read Continuous Diag Data,<Travel1,<TimeClosed1,<TimeOpen1,<TimeNear1,<Cycles1;"
    "140:Reset Continuous Diag Data;"
    "210:Read Config Data,<ConfigFlags1,<ConfigFlags2,<ConfigFlags3,<ConfigFlags4"
    ",<TightShutoff,<LowPositionLimit,<HighPositionLimit,<SignalUnits,<PosUnits,<PresUnits"
    ",<Language;"
    "211:Read Custom,<Custom;"
    "212:Read Error Limits,<PositionErrorBand,<PositionTime1,<PositionTime2,<PressureTime"
    ",<NearPosition;"
    "213:Read Signal Values,<SignalUnits,<LowSignal,<HighSignal,<PresUnits3,<LowPressure"
    ",<HighPressure;"
    "216:Read PID,<P,<I,<D,<PAdj,<Beta,<Damping,<PosComp,<DeadZone;"
    "217:Read Ctrl PID,<KP,<TI,<TD,<KD,<CBeta;"
    "150:Set Config Mode;"
    "151:Set Cal Mode;"
    "152:Set Diag Mode;"
    "153:Set Oper Mode;"
    "155:Set Valve Setpoint,>ManualSig;"
    "156:Set Valve Position,>ManualPos;"
    "157:Full Closed;"
    "158:Full Open;"
    "159:Fail Position;"
    "160:Set IP,>IPOut;"
    "165:Write Config Data,>ConfigFlags1,>ConfigFlags2,>ConfigFlags3,>ConfigFlags4"
    ",>TightShutoff,>LowPositionLimit,>HighPositionLimit,>SignalUnits,>PosUnits,>PresUnits"
    ",>Language;"
    "172:Write Custom,>Custom;"
    "173:Write PID,>P,>I,>D,>PAdj,>Beta,>Damping,>PosComp,>DeadZone;"
    "174:Write Ctrl PID,>KP,>TI,>TD,>KD,>CBeta;"
    "175:Write Error Limits,>PositionErrorBand,>PositionTime1,>PositionTime2,>PressureTime"
    ",>NearPosition;"
    "180:Find Stops,>OpenStopPercentage,>Range,>ActualPosition;"
    "181:Write Signal Values,>SignalUnits,>LowSignal,>HighSignal,>PresUnits3,>LowPressure"
    ",>HighPressure;"
    "183:Reset To Factory;"
    "184:Set Factory Values,>Password;"
    "185:Calibrate Low Signal,>LowCalSignal;"
    "186:Calibrate High Signal,>HighCalSignal;"
    "187:Calibrate Low Pressure,>LowCalPressure;"
    "188:Calibrate High Pressure,>HighCalPressure;"
    "196:Calibrate Low XMtr,>LowCalXMtr;"
    "197:Calibrate High XMtr,>HighCalXMtr;"
    "189:Autotune,>TuneParameter1,>TuneParameter2;"
    "190:Run Std Diag,>Speed;"
    "191:Read Diag Data,<Friction,<LowerSpringRange,<UpperSpringRange,<LowPressureActual"
    ",<HighPressureActual,<ResponseOpen,<ResponseClosed;"
    "192:Read Valve Signature,<SignatureIn;"
    "193:Read Saved Signature,<SignatureSaved,<SavedLowerSpringRangeScaled"
    ",<SavedUpperSpringRangeScaled,<SavedSpeed;"
    "194:Read Factory Signature,<SignatureFactory,<FactoryLowerSpringRangeScaled"
    ",<FactoryUpperSpringRangeScaled,<FactorySpeed;"
    "195:Run Ext Diag,>StartPos,>EndPos,>Speed,>Param,>Type;"
    "221:Read Ctrl Config,<PVUnits,<SPUnits,<PCount,<InitialSetpoint;"
    "179:Write Ctrl Config,>PVUnits,>SPUnits,>PCount,>InitialSetpoint;"
    "214:Read PVSP Scale,<LowPV,<HighPV,<LowSP,<HighSP;"
    "182:Write PVSP Scale,>LowPV,>HighPV,>LowSP,>HighSP;"
    "218:Read Loop Param,<LowSPLimit,<HighSPLimit,<LowAlarm,<HighAlarm,<OutRateLimit"
    ",<ManualResetBias,<CtrlFlags,<CtrlDeadZone;"
    "176:Write Loop Param,>LowSPLimit,>HighSPLimit,>LowAlarm,>HighAlarm,>OutRateLimit"
    ",>ManualResetBias,>CtrlFlags,>CtrlDeadZone;"
    "219:Read Other Loop Param,<RatioGain,<RatioBias;"
    "177:Write Other Loop Param,>RatioGain,>RatioBias;"
    "220:Read LocalRemote,<CtrlMode,<LocalPV,<LocalSP;"
    "178:Write LocalRemote,>CtrlMode,>LocalPV,>LocalSP;"
    "141:Read Raw Data,<XmtrSignal,<RawSignal,<RawXmtrSig,<RawPosition,<RawPressure"
    ",<CtrlOut,<IPOutput,<Temp;"
    "253:Stop Process;"
    "128:Read Block,>ParamNumber,>ByteCount,<Data22;"
    "129:Write Block,>ParamNumber,>Data22;"
    "252:Read Memory,>Address,<Data24;";

constexpr std::string_view kParameterTableQ = "6:Controller Enable,CtrlEnable;";

}  // namespace

std::string_view TableJ() {
    return kTableJ;
}

std::string_view ParameterTableQ() {
    return kParameterTableQ;
}

}  // namespace kv::hartio::builtin
