#pragma once
// A window with a device's picture, shown while a program reads the device at start (dialog
// 151): the bitmap at the top-left corner of its placeholder control, drawn at its own size,
// under the program's caption. The programs choose the bitmap, the placeholder's id and the
// caption, and a line of text above the picture where the window has one. Modeless; the page
// that opens it destroys it after its reads. UI thread only.

#include <string>

#include "dialogs/CBitmapWnd.h"
#include "dialogs/DialogBase.h"

namespace kv::appkit {

class CPictureDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int IDD = 151;

    CPictureDlg(int placeholderId, int bitmapId, const std::string& caption, QWidget* parent,
                const std::string& text = {});

    int BitmapId() const { return m_bitmapId; }
    const CBitmapWnd& Picture() const { return m_picture; }
    QWidget* Placeholder() const { return m_place; }

protected:
    void OnInitDialog() override;

private:
    int m_bitmapId;
    QWidget* m_place;
    CBitmapWnd m_picture;
};

}  // namespace kv::appkit
