#pragma once
// The Configuration Data Base page of Orlent GLMX: the read-only identification, the displacer's
// dimensions and units, chamber model, torque tube, arm length, displacer type, options and
// chamber options, with Apply and the Configuration page's menu, over GlmxDataBaseModel. The
// sheet reaches it through GlmxPageOps. UI thread only.

#include <array>
#include <memory>
#include <vector>

#include "configure/GlmxDataBaseModel.h"
#include "sheet/GlmxDataPage.h"
#include "sheet/GlmxPageFlow.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kv::glmx {

class GlmxPages;
class GlmxTagDataBox;

class GlmxDataBasePage final : public GlmxDataPage,
                               public GlmxDataBaseView,
                               public GlmxModelPageOps<GlmxDataBaseModel> {
    Q_OBJECT

public:
    explicit GlmxDataBasePage(GlmxPages& pages);
    ~GlmxDataBasePage() override;

    GlmxDataBaseModel& Model() { return *m_model; }
    void OnApplyButton();

    // GlmxPageOps: the model's, and the page's Tools menu.
    using GlmxModelPageOps<GlmxDataBaseModel>::IsModified;
    void BuildToolsMenu(QMenu& tools) override { FillPageMenu(tools); }

protected:
    GlmxDataBaseModel& PageModel() const override { return *m_model; }
    void OnInitDialog() override;

private:
    QGroupBox* DisplacerBox();
    QGroupBox* InstallationBox();
    QGroupBox* ChecksBox(const char* title, const char* name, std::array<QCheckBox*, 4>& checks,
                         std::initializer_list<const char*> texts);
    QGroupBox* ChamberOptionsBox();
    std::vector<QWidget*> DataControls() const;

    // GlmxDataBaseView
    GlmxDataBaseValues ReadValues(const GlmxDataBaseValues& values) override;
    void ShowValues(const GlmxDataBaseValues& values) override;
    void ShowInfo(const GlmxTagData& info) override;
    void EnableDataControls(bool editing) override;
    void EnableApply(bool enable) override;
    void RefuseNumber(GlmxDimension dimension) override;
    void SetWaitCursor(bool on) override { SwitchWaitCursor(on); }

    std::unique_ptr<GlmxDataBaseModel> m_model;
    bool m_showing = false;
    std::array<QLineEdit*, kGlmxDimensions> m_dimensions{};
    QComboBox* m_volumeUnit;
    QComboBox* m_weightUnit;
    QComboBox* m_heightUnit;
    QComboBox* m_chamber;
    QComboBox* m_material;
    QComboBox* m_force;
    QComboBox* m_arm;
    std::array<QCheckBox*, 4> m_displacer{};
    std::array<QCheckBox*, 4> m_options{};
    QButtonGroup* m_steel = nullptr;
    QCheckBox* m_drain;
    QCheckBox* m_vent;
    GlmxTagDataBox* m_tagData;
};

}  // namespace kv::glmx
