#pragma once
// What the first page of Orlent Pallas and of the programs built on it (Overview, Monitor) have
// in common: the links to the sheet (its remaining pages, its refresh, its end, its title and the
// menu commands it runs), the Configure page's read, the Setup Wizard's button, the console's
// line box and response, the place of the device's picture and the trend's samples. FirstPage
// serves the parts of the page's view interface `View` that every such page serves alike. UI
// thread only.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/CBitmapWnd.h"
#include "hart/HartLock.h"
#include "ui/PropertyPage.h"

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QContextMenuEvent;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv::appkit {
class SheetHost;
}

namespace kv::pallas {

// A read-only field with the object name `name`.
QLineEdit* NamedReadOut(const char* name);

class FirstPageBase : public kv::ui::PropertyPage {
public:
    // `sheet` gives the sheet the page calls into once it is attached (null until then);
    // `readConfiguration` is the Configure page's read of the device's configuration (none
    // while the program has no Configure page).
    FirstPageBase(const QString& title, std::function<kv::appkit::SheetHost*()> sheet,
                  std::function<void()> readConfiguration);
    ~FirstPageBase() override;

    // "Send Cmd": the console's selected line.
    virtual void OnSendCmd() = 0;
    // Runs a command of the context or Tools menu: the sheet's (RunSheetCommand), else the
    // page's (RunCommand). An exception is reported, never let out of the handler.
    void OnCommand(int id);

protected:
    virtual void RunCommand(int id) = 0;
    // The page's context menu (the Tools menu's commands).
    virtual void BuildContextMenu(QMenu& menu) = 0;
    void contextMenuEvent(QContextMenuEvent* event) override;

    kv::appkit::SheetHost* Sheet() const { return m_sheet(); }
    void ReadSheetConfiguration();
    void AddSheetPages();
    void RefreshSheetPages();
    void EndSheetDialog();
    void SetSetupWizardEnabled(bool enable);
    // The console's box holds `lines`; Send Cmd runs OnSendCmd.
    void FillConsole(const std::vector<std::string>& lines);
    // The server's boxes are owned by the sheet, and its Abort goes there.
    void SendServerMessagesToSheet();
    // The identity box: Tag, `secondRow` after it (when there is one), Descriptor, Message,
    // Date and Assembly Number.
    QFormLayout* IdentityForm(const QString& secondLabel = {}, QLineEdit* secondRow = nullptr);
    // The identity on the left; on the right the live values over the device's name and the
    // picture's place (`stretch`: the right column's spare height goes below them).
    QHBoxLayout* ReadOutsLayout(QFormLayout* identity, QFormLayout* live, QWidget* deviceName,
                                bool stretch);
    // The identity read-outs from the device object; returns the tag.
    std::string ShowIdentity();
    // The sheet's title with the device's tag ("(Offline)" after it in offline mode).
    void ShowSheetTitle(const std::string& tag);
    // The menu commands the sheet runs (Detach Trend, Help, Update Configured Data); false
    // for every other command.
    bool RunSheetCommand(int id);
    static void AddTrendPageSamples();
    static void UpdateTrendPageUnits();

    // True once the page's first initialisation has run.
    bool m_initialised = false;
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
    QWidget* m_picturePlace;
    CBitmapWnd m_picture;
    QPushButton* m_setupWizard;
    QComboBox* m_consoleLines;
    QPushButton* m_sendCmd;
    QPlainTextEdit* m_response;

private:
    std::function<kv::appkit::SheetHost*()> m_sheet;
    std::function<void()> m_readConfiguration;
};

template <class View>
class FirstPage : public FirstPageBase, public View {
public:
    using FirstPageBase::FirstPageBase;

    void Pump() override { kv::appkit::PumpMessages(); }
    void EnableSetupWizard(bool enable) override { SetSetupWizardEnabled(enable); }
    void ReadConfiguration() override { ReadSheetConfiguration(); }
    void AddRemainingPages() override { AddSheetPages(); }
    void EndSheet() override { EndSheetDialog(); }
    void AddTrendSamples() override { AddTrendPageSamples(); }

protected:
    void OnSetActive() override { this->ShowDeviceInfo(); }
};

}  // namespace kv::pallas
