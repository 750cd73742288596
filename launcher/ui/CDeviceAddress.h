#pragma once
// "37. Device Address": node, sub-node, loop and polling address; mode n shows the first n
// fields. UI thread only.

#include <QDialog>
#include <array>

class QSpinBox;

class CDeviceAddress : public QDialog {
    Q_OBJECT

public:
    enum Field { Node = 0, SubNode, Loop, Polling };

    CDeviceAddress(int mode, QWidget* parent = nullptr);
    int Value(Field field) const;
    QSpinBox* Edit(Field field) const { return m_fields[field]; }

private:
    std::array<QSpinBox*, 4> m_fields{};
};
