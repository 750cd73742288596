/*
 * Brings up the HART line in two steps: StartHartServer makes and binds the server object, then
 * OpenHartLine opens what the settings name and asks the user when the port stays shut.
 * ReapplyHartLine does the reopening, both inside that dialogue and after later option changes.
 * The settings record is shared state: its line mode is updated along the way, and LineDescription
 * reads it back. Failed server calls leave as exceptions, while a port that merely did not open is
 * an ordinary result.
 */
#include "core/HartLine.h"

#include <string>

#include "connections/MuxParameters.h"
#include "core/LauncherParameters.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/MuxTypeNames.h"
#include "helpers/HartNames.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/hartio/SerialPortProblem.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"

namespace kv::launcher {

namespace {

// Selects the multiplexer's command table on the server.
void SelectMux(IKVHartIO& server, const LauncherSettings& settings, int muxType) {
    KvThrowIfFailed(server.Mux(settings.muxOn ? 1 : 0), "Mux");
    KvThrowIfFailed(server.SetMuxType(muxType), "SetMuxType");
    // Only the manufacturer id is given and the other three numbers stay 0; StartHartServer passes
    // four zeros for the universal table.
    KvThrowIfFailed(server.SetDeviceType(kv::devframework::MuxManufacturerId(muxType), 0, 0, 0),
                    "SetDeviceType");
}

// Opens the port the settings name; true when it opened.
bool OpenConfiguredPort(IKVHartIO& server, LauncherSettings& settings) {
    // The multiplexer is tested before the HART server mode, so it wins when both are set.
    if (settings.muxOn) {
        settings.lineMode = LineMode::Multiplexer;
        const HRESULT opened =
            KvThrowIfFailed(server.OpenComPort(settings.comPort, settings.muxBaud), "OpenComPort");
        // The table must follow the multiplexer even when the port stays shut.
        SelectMux(server, settings, settings.muxType);
        // A success code other than S_OK does not throw; it means the port did not open and leads
        // to the question in OpenHartLine.
        return opened == S_OK;
    }
    if (settings.hartServerMode) {
        return true;  // the HART server connection is made by the first scan
    }
    settings.lineMode = LineMode::Modem;
    return KvThrowIfFailed(server.OpenComPort(settings.comPort, settings.modemBaud),
                           "OpenComPort") == S_OK;
}

// The box names the port and why it did not open before it offers the ways on.
std::string PortFailureText(const LauncherSettings& settings) {
    return kv::hartio::SerialPortProblem(settings.comPort) + ".\r\n\r\n" + kPortFailureText;
}

// Sets the record and the server together, since menus and descriptions go by the former. The port
// branches of ReapplyHartLine undo both.
void GoOffline(IKVHartIO& server, LauncherSettings& settings) {
    settings.lineMode = LineMode::Offline;
    KvThrowIfFailed(server.SetOfflineMode(1), "SetOfflineMode");
}

}  // namespace

// The server is given the addresses of variables in `own` and `shared`, so both must stay in place
// for as long as it uses them.
KvComPtr<IKVHartIO> StartHartServer(const HartServerFactory& factory, LauncherParameters& own,
                                    kv::devframework::MuxParameters& shared) {
    // Calling an empty std::function would throw std::bad_function_call; testing it first makes a
    // missing factory end in the same E_POINTER error as a factory that returns nothing.
    KvComPtr<IKVHartIO> server = factory ? factory() : KvComPtr<IKVHartIO>();
    if (!server) {
        throw KvComError(E_POINTER, "the HART I/O server object could not be created");
    }
    KvThrowIfFailed(server->Initialize(), "Initialize");
    KvThrowIfFailed(server->SetDeviceType(0, 0, 0, 0), "SetDeviceType");
    BindLauncherParameters(*server, own, shared);
    return server;
}

LineOutcome OpenHartLine(IKVHartIO& server, LauncherSettings& settings, std::uintptr_t window,
                         const RunOptionsDialog& runOptions) {
    KvThrowIfFailed(server.SetMessageWindow(window, window), "SetMessageWindow");
    KvThrowIfFailed(server.SetRetryCount(kLineRetryCount), "SetRetryCount");
    LineOutcome outcome =
        OpenConfiguredPort(server, settings) ? LineOutcome::Opened : LineOutcome::Offline;
    while (outcome != LineOutcome::Opened) {
        // Runs on each round, so a failed attempt is closed before the user is asked and before
        // another port is tried.
        KvThrowIfFailed(server.CloseComPort(), "CloseComPort");
        const int answer =
            kv::platform::GetNotifier().MessageBox(PortFailureText(settings), settings.productTitle,
                                                   MB_YESNOCANCEL | MB_ICONINFORMATION, window);
        if (answer == IDCANCEL) {
            // Leaves before SetMaster, as the program is about to end.
            return LineOutcome::Exit;
        }
        // Evaluated left to right, so the dialog runs only after Yes. No, a missing callback and a
        // cancelled dialog all end offline.
        if (answer != IDYES || !runOptions || !runOptions()) {
            GoOffline(server, settings);
            // After No the user already knows; after Yes without new settings the switch to
            // offline work has to be told.
            if (answer == IDYES) {
                kv::platform::GetNotifier().MessageBox(std::string(LauncherText(text::kOffline)),
                                                       settings.productTitle, MB_OK, window);
            }
            outcome = LineOutcome::Offline;
            break;
        }
        // New settings: open the line with them, and ask again when that fails too.
        outcome =
            ReapplyHartLine(server, settings, nullptr) ? LineOutcome::Opened : LineOutcome::Offline;
    }
    // Comes after the loop because the Options dialog may have changed the setting meanwhile. It
    // is sent for offline work too.
    KvThrowIfFailed(server.SetMaster(settings.primaryMaster ? 1 : 0), "SetMaster");
    return outcome;
}

bool ReapplyHartLine(IKVHartIO& server, LauncherSettings& settings, LineConnections* connections) {
    // Stays true on the paths that open no port here, the gateway and the HART server, so the
    // caller does not report a port failure for them.
    bool opened = true;
    if (settings.muxOn) {
        settings.lineMode = LineMode::Multiplexer;
        if (settings.muxType == kGatewayMuxType) {
            // The gateway is reached over HART-IP, set by the first scan's connection.
            SelectMux(server, settings, kGatewayMuxType);
        } else {
            // The port may still be open from the earlier settings, so it is closed before it is
            // opened with the new number and speed.
            KvThrowIfFailed(server.CloseComPort(), "CloseComPort");
            opened = KvThrowIfFailed(server.OpenComPort(settings.comPort, settings.muxBaud),
                                     "OpenComPort") == S_OK;
            // The page's connection is replaced even when the port did not open, so that it
            // matches the chosen multiplexer type.
            if (connections != nullptr) {
                connections->CreateMuxConnection(settings.muxType);
            }
        }
        KvThrowIfFailed(server.SetOfflineMode(0), "SetOfflineMode");
    } else if (settings.hartServerMode) {
        if (connections != nullptr) {
            connections->CreateHartServerConnection();
        }
    } else {
        // The page lets go of its connection before the port below is closed and reopened; a plain
        // modem line gets no new one here.
        if (connections != nullptr) {
            connections->ReleaseConnection();
        }
        settings.lineMode = LineMode::Modem;
        KvThrowIfFailed(server.CloseComPort(), "CloseComPort");
        opened = KvThrowIfFailed(server.OpenComPort(settings.comPort, settings.modemBaud),
                                 "OpenComPort") == S_OK;
        KvThrowIfFailed(server.SetOfflineMode(0), "SetOfflineMode");
    }
    return opened;
}

std::string LineDescription(const LauncherSettings& settings) {
    if (settings.hartServerMode) {
        return "Devices are reached through the HART server.";
    }
    switch (settings.lineMode) {
        case LineMode::Offline:
            return "Working offline.";
        case LineMode::Multiplexer:
            // The port is a std::uint8_t, which to_string takes as an integer, so 3 gives "COM3"
            // and not a control character.
            return std::string("Multiplexer ") + MuxTypeName(settings.muxType) + " on COM" +
                   std::to_string(settings.comPort) + ".";
        case LineMode::Modem:
            break;
    }
    return "HART modem on COM" + std::to_string(settings.comPort) + ".";
}

}  // namespace kv::launcher
