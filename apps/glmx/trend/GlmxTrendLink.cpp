/*
 * Passes calls between the main sheet, the sheet's trend page and the detached trend window.
 * Samples and the tag refresh go through PageInUse and so follow the detached window, while the
 * Tools menu and the moves in and out of the sheet use the sheet's own page. DetachTrend only
 * forwards the request to the sheet; Detach is what opens the window. Sheet and page can both be
 * null, so each is tested before a call is made on it.
 */
#include "trend/GlmxTrendLink.h"

#include <QApplication>
#include <string_view>

#include "kv/rc/ProgramTexts.h"
#include "settings/CKvHelp.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "trend/CQ2TrendDetached.h"
#include "trend/GlmxTrendPage.h"
#include "trend/TrendGlobals.h"

namespace kv::glmx {

namespace {

GlmxSheet* Sheet() {
    return Glmx().mainSheet;
}

QString DetachedTitle() {
    const std::string_view text = kv::rc::ProgramText("sBASE5");
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

GlmxTrendPage* GlmxTrendLink::PageInUse() const {
    if (kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend()) {
        // The cast gives null when the window's page is not a GlmxTrendPage, so callers test the
        // result even while a window exists.
        return qobject_cast<GlmxTrendPage*>(&window->Page());
    }
    return m_page;
}

bool GlmxTrendLink::IsDetached() const {
    return kv::appkit::DetachedTrend() != nullptr;
}

bool GlmxTrendLink::DetachedWindowActive() const {
    const kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend();
    // activeWindow() is null when no window of the program has the focus; without the first test
    // that would equal a missing detached window and give true.
    return window != nullptr && QApplication::activeWindow() == window;
}

void GlmxTrendLink::Detach() {
    GlmxSheet* sheet = Sheet();
    if (sheet == nullptr || m_page == nullptr) {
        return;
    }
    // The link hands itself over as the host. The menu is rebuilt only when a window came back.
    if (kv::appkit::DetachTrendPage(*this, DetachedTitle()) != nullptr) {
        sheet->RebuildToolsMenu();
    }
}

// The program is closing: the window goes with the samples it holds.
void GlmxTrendLink::DestroyDetached() {
    if (kv::appkit::CQ2TrendDetached* window = kv::appkit::DetachedTrend()) {
        // Cleared before the delete, so that code running during the destruction finds no detached
        // window instead of a half-destroyed one.
        kv::appkit::SetDetachedTrend(nullptr);
        delete window;
    }
}

void GlmxTrendLink::ReadInfoFields() {
    if (GlmxTrendPage* page = PageInUse()) {
        page->UpdateTagLabel();
    }
}

void GlmxTrendLink::BuildToolsMenu(QMenu& tools) {
    if (m_page != nullptr) {
        m_page->BuildMenu(tools);
    }
}

void GlmxTrendLink::AddSample() {
    if (GlmxTrendPage* page = PageInUse()) {
        page->AddSample();
    }
}

QMenu* GlmxTrendLink::ToolsMenu() {
    GlmxSheet* sheet = Sheet();
    return sheet != nullptr ? sheet->ToolsMenu() : nullptr;
}

kv::appkit::CTrendPage* GlmxTrendLink::MainTrendPage() {
    return m_page;
}

QWidget* GlmxTrendLink::MainWindow() {
    return Sheet();
}

void GlmxTrendLink::RemoveTrendPage() {
    if (GlmxSheet* sheet = Sheet(); sheet != nullptr && m_page != nullptr) {
        sheet->RemovePage(m_page);
    }
}

void GlmxTrendLink::AttachTrendPage() {
    if (GlmxSheet* sheet = Sheet(); sheet != nullptr && m_page != nullptr) {
        sheet->AddPage(m_page);
        sheet->RebuildToolsMenu();
    }
}

void GlmxTrendLink::DetachTrend() {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->OnDetachTrend();
    }
}

void GlmxTrendLink::ShowSheetHelp() {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->ShowSheetHelp();
    }
}

void GlmxTrendLink::ShowHelp(int context) {
    if (GlmxSheet* sheet = Sheet()) {
        sheet->ShowHelp(context);
    } else {
        // The pages exist before the sheet does, so help without a sheet goes straight to the help
        // object.
        CKvHelp::Instance()->ShowHelp(context);
    }
}

bool GlmxTrendLink::StartAbandoned() const {
    return Glmx().startAborted;
}

std::string GlmxTrendLink::ProductTitle() const {
    return kProgramTitle;
}

}  // namespace kv::glmx
