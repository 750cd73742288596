#pragma once
// The read-only information fields of a GLMX page: tag, descriptor, message, date and assembly
// number in one group. UI thread only.

#include <QGroupBox>

class QLineEdit;

namespace kv::glmx {

struct GlmxTagData;

class GlmxTagDataBox final : public QGroupBox {
    Q_OBJECT

public:
    explicit GlmxTagDataBox(QWidget* parent = nullptr);

    void Show(const GlmxTagData& data);

private:
    QLineEdit* m_tag;
    QLineEdit* m_descriptor;
    QLineEdit* m_message;
    QLineEdit* m_date;
    QLineEdit* m_assembly;
};

}  // namespace kv::glmx
