#pragma once
// The Configure tests' page: a view that records what the Configure model shows and returns the
// values a test typed, and a line fixture that starts the Monitor on the simulated positioner
// with the model as the sheet's Configure page (the start-up reads the configuration).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Jvp2xrMonitorFixture.h"
#include "configure/Jvp2xrConfigureModel.h"
#include "helpers/Jvp2xrBound.h"

namespace kv::jvp2xr::test {

class RecordingConfigureView final : public Jvp2xrConfigureView {
public:
    // Applied to the values ReadValues is given (the user's typing); cleared once shown.
    std::function<void(ConfigureValues&)> typing;
    bool conversionError = false;
    ConfigureValues shown;
    int shows = 0;
    ConfigureEnabling enabling;
    bool apply = false;
    ConfigureLayout layout;

    std::optional<ConfigureValues> ReadValues(const ConfigureValues& values) override {
        if (conversionError) {
            return std::nullopt;
        }
        ConfigureValues read = values;
        if (typing) {
            typing(read);
        }
        return read;
    }
    void ShowValues(const ConfigureValues& values) override {
        shown = values;
        typing = nullptr;
        ++shows;
    }
    void EnableControls(const ConfigureEnabling& e) override {
        enabling = e;
        apply = e.apply;
    }
    void EnableApply(bool enable) override { apply = enable; }
    void ApplyLayout(const ConfigureLayout& l) override { layout = l; }
};

class Jvp2xrConfigureLine : public Jvp2xrMonitorLine {
protected:
    Jvp2xrConfigureLine() { ResetJvp2xr(); }

    // The positioner in setup mode, where the configuration writes are taken.
    void StartSetupLine(kv::hartsim::Jvp2XrOptions options = {}) {
        options.mode = 0;
        StartLine(options);
    }

    // Starts the Monitor with `model` as the Configure page (the start reads the configuration),
    // opens the page (editable unless `editable` is false) and runs `body` with the wire cleared.
    void WithConfigure(const std::function<void(Jvp2xrConfigureModel&)>& body,
                       bool editable = true) {
        RunProgram([&] {
            Jvp2xrConfigureModel model(&m_cfgView, m_links);
            m_view.pages.configure = &model;
            Jvp2xrMonitorModel monitor(m_view);
            ASSERT_TRUE(monitor.OnInitDialog()) << StartSeen();
            model.OnInitDialog();
            model.EnableEditing(editable);
            ClearWire();
            body(model);
            m_view.pages.configure = nullptr;
        });
    }

    std::string Rc(const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Types into the page, as the user would before a handler or Apply.
    void Type(const std::function<void(ConfigureValues&)>& typing) { m_cfgView.typing = typing; }

    RecordingConfigureView m_cfgView;
    ConfigureLinks m_links;
};

}  // namespace kv::jvp2xr::test
