/*
 * Translates a positioner program's description into the options that drive CRtfReport, and wraps
 * its reads so that a broken-off read does not stop the report.
 */
#include "report/PositionerReport.h"

#include "kv/platform/KvComError.h"
#include "settings/DesktopOpen.h"
#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

void ReadTellingFailure(const std::function<void()>& read, std::string_view where) {
    if (!read) {
        return;
    }
    try {
        read();
    } catch (const KvComError&) {
        kv::ui::ReportCurrentException(where);
    }
}

ReportOptions PositionerReportOptions(const PositionerReportProgram& program, QWidget* parent) {
    ReportOptions options;
    options.section = program.section;
    options.productTitle = program.productTitle;
    options.settingCapacity = program.settingCapacity;
    options.autoReportExaminesStart = true;
    options.grammar.underscoreInName = false;
    // The source is copied into the function, so the options do not depend on `program` after the
    // return.
    options.keywords = [source = program.source](const std::string& name, int index,
                                                 TemplateKind kind) {
        return BuildDeviceReport(source, name, index, kind);
    };
    // Being set even when the program gives no reads, this keeps CRtfReport from running its own
    // command list.
    options.readReportData = [read = program.readReportData] {
        ReadTellingFailure(read, "Report");
    };
    options.openWithDesktop = kv::devframework::OpenWithDesktop;
    options.chooseFile = QtFileChooser(parent);
    options.deviceTag = program.deviceTag;
    options.showBusy = ShowApplicationBusy;
    return options;
}

}  // namespace kv::appkit
