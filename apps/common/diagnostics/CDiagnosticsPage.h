#pragma once
// The Diagnostics page (dialog 145, "Diagnostics"): the test choice, its entries, the commands
// that run, show and save the tests, the results box, the device's identity and travel
// counters, and the context menu. Its decisions live in DiagnosticsPageModel; the application
// reaches it through DiagnosticsHost and gives it the dialogs it opens. UI thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/PropertyPage.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kv::ui {
class LabelControl;
}

namespace kv::appkit {

class DiagDevice;
class DiagnosticsHost;
class DiagnosticsPageDialogs;
class DiagnosticsPageModel;
enum class DiagTestChoice : int;

// The identity block's texts; the long tag's row is shown only when `longTagShown`.
struct DiagIdentity {
    std::string tag;
    std::string longTag;
    std::string descriptor;
    std::string message;
    std::string date;
    std::string assembly;
    bool longTagShown = false;
};

class CDiagnosticsPage : public kv::ui::PropertyPage {
    Q_OBJECT

public:
    static constexpr int kDialogId = 145;

    CDiagnosticsPage(DiagDevice& device, DiagnosticsHost& host, DiagnosticsPageDialogs& dialogs,
                     QWidget* parent = nullptr);
    ~CDiagnosticsPage() override;

    DiagnosticsPageModel& Model() { return *m_model; }
    // The context menu as it would open now (built afresh each time).
    std::unique_ptr<QMenu> BuildContextMenu();
    // Runs a command of the menu or of the page's buttons.
    void OnCommand(int id);
    // Reads the entries into the model; false (after a message) when one is not a number.
    bool UpdateData();
    // Shows the model's state in the controls.
    void ShowModel();
    // The page became current: the model's enable state, the device's identity, the controls.
    void OnSetActive() override;
    // The identity block from `identity` instead of the device's texts (set before set-up).
    void SetIdentitySource(std::function<DiagIdentity()> identity) {
        m_identitySource = std::move(identity);
    }
    void ShowDeviceIdentity();
    // The device mode allows tests or not.
    void EnableTests(bool enable);
    // The main sheet's Tools menu while this page is current.
    void BuildToolsMenu(QMenu& tools);

protected:
    void OnInitDialog() override;
    void OnHelp() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildTestChoice(QGridLayout& grid);
    void BuildEntries(QGridLayout& grid);
    void BuildIdentity(QGridLayout& grid);
    void BuildCommands(QGridLayout& grid);
    void OnChooseTest(DiagTestChoice choice, QRadioButton* clicked);
    void SelectChoiceButton();
    void ShowIdentity();
    void ShowModelText();
    void AddMenuItems(QMenu& menu, bool tools);

    std::unique_ptr<DiagnosticsPageModel> m_model;
    DiagDevice& m_device;
    DiagnosticsHost& m_host;
    std::array<QRadioButton*, 5> m_tests{};  // response, step, ramp, extended, JMZ
    std::array<QLineEdit*, 5> m_entries{};
    // The value each entry last took from or gave to the model.
    std::array<std::optional<float>, 5> m_entryShown{};
    std::array<QLabel*, 5> m_entryLabels{};
    std::array<QRadioButton*, 2> m_direction{};
    std::optional<int> m_directionShown;  // the choice last read from or shown for the model
    std::array<QLineEdit*, 5> m_identity{};
    QLineEdit* m_longTag = nullptr;
    QLabel* m_longTagLabel = nullptr;
    std::function<DiagIdentity()> m_identitySource;
    std::array<QLineEdit*, 5> m_counters{};
    QPushButton* m_perform = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_viewCurrent = nullptr;
    QPushButton* m_viewSaved = nullptr;
    QPlainTextEdit* m_results = nullptr;
    kv::ui::LabelControl* m_modelLabel = nullptr;
};

}  // namespace kv::appkit
