// The editor object handed out by the plug-in's one export. It creates the characterization
// dialog on first use and keeps it until CloseEditor; the host reaches the edited points through
// the dialog's ICurvePoints.

#include <memory>
#include <new>

#include "CharacterizationDlg.h"
#include "kv/curveforge/CCurveEditObj.h"

namespace kv::curveforge {
namespace {

constexpr int kInterfaceVersion = 1;
constexpr int kPairs = 10;

class CurveEditObj final : public CCurveEditObj {
public:
    int SetXPoints(const unsigned char* x) override { return SetEvery(x, 0); }
    int SetYPoints(const unsigned char* y) override { return SetEvery(y, 1); }

    void SetPoints(const unsigned char* points) override {
        PointList& list = GetDialog().Points();
        std::copy(points, points + list.size(), list.begin());
    }

    ICurvePoints* EditCurve(QWidget* parent, const char* caption, int readOnly) override {
        CharacterizationDlg& dialog = GetDialog();
        dialog.SetReadOnly(readOnly != 0);
        if (caption != nullptr) {
            // A copy: the caller's text may be gone before the editor is closed.
            dialog.SetCaption(caption);
        }
        return dialog.Edit(parent) == QDialog::Accepted ? &dialog : nullptr;
    }

    void CloseEditor() override { m_dialog.reset(); }

private:
    CharacterizationDlg& GetDialog() {
        if (!m_dialog) {
            m_dialog = std::make_unique<CharacterizationDlg>();
        }
        return *m_dialog;
    }

    int SetEvery(const unsigned char* bytes, int offset) {
        PointList& list = GetDialog().Points();
        for (int i = 0; i < kPairs; ++i) {
            list[2 * i + offset] = bytes[i];
        }
        return kPairs;
    }

    std::unique_ptr<CharacterizationDlg> m_dialog;
};

}  // namespace
}  // namespace kv::curveforge

extern "C" __attribute__((visibility("default"))) CCurveEditObj* CreateCurveForgeObj(int version) {
    if (version != kv::curveforge::kInterfaceVersion) {
        return nullptr;
    }
    // The host deletes the object through its virtual destructor; no other owner exists.
    return new (std::nothrow) kv::curveforge::CurveEditObj();
}
