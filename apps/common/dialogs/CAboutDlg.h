#pragma once
// The About box of the device applications (dialog 100): the program's icon, the product title
// with this build's version, the program's path, and OK. UI thread only.

#include <string>

#include "dialogs/DialogBase.h"

class QLabel;

namespace kv::appkit {

class CAboutDlg : public kv::dialogs::DialogBase {
    Q_OBJECT

public:
    static constexpr int kVersionLine = 1001;
    static constexpr int kPathLine = 1002;

    explicit CAboutDlg(const std::string& productTitle, QWidget* parent = nullptr);

    QLabel* Line(int id) const;
};

}  // namespace kv::appkit
