#pragma once
// Orlent 38900's main sheet: the pages of the page set that the controller flag chooses, rebuilt
// when the flag changes. The active page stays active through a rebuild when it is still in the
// set; otherwise, or when the reset-to-first-page flag is set, the first page is. Pages whose
// work is not built yet say so. UI thread only.

#include <map>
#include <memory>

#include "sheet/LevelPageSet.h"
#include "ui/PropertySheet.h"

namespace kv::ui {
class PropertyPage;
}

namespace kv::level38900 {

class LevelSheet : public kv::ui::PropertySheet {
    Q_OBJECT

public:
    explicit LevelSheet(const QString& title, QWidget* parent = nullptr);
    ~LevelSheet() override;

    int ControllerFlag() const { return m_controllerFlag; }
    void SetControllerFlag(int flag) { m_controllerFlag = flag; }
    void SetResetToFirstPage(bool on) { m_resetToFirstPage = on; }
    // The pages of the current controller flag, in their tab order.
    void RebuildPages();
    // The page object of `page`, in the sheet or not.
    kv::ui::PropertyPage* Page(LevelPage page) const;

protected:
    void OnInitDialog() override;

private:
    std::map<LevelPage, std::unique_ptr<kv::ui::PropertyPage>> m_pages;
    std::vector<LevelPage> m_shown;
    int m_controllerFlag = 0;
    bool m_resetToFirstPage = false;
};

}  // namespace kv::level38900
