/*
 * Builds a titled group of read-only fields and fills them from a ready-made set of texts; it does
 * not read the bound variables itself.
 */
#include "sheet/GlmxTagDataBox.h"

#include <QFormLayout>
#include <QLineEdit>

#include "sheet/GlmxTagData.h"

namespace kv::glmx {

namespace {

// The field starts without a parent; adding it to the form below gives it one.
QLineEdit* InfoField(const char* name) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(true);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

}  // namespace

GlmxTagDataBox::GlmxTagDataBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Tag Data"), parent),
      m_tag(InfoField("tag")),
      m_descriptor(InfoField("descriptor")),
      m_message(InfoField("message")),
      m_date(InfoField("date")),
      m_assembly(InfoField("assemblyNumber")) {
    setObjectName(QStringLiteral("tagData"));
    // Made with this box as parent, the layout becomes the box's own, so every field added to it
    // is owned and deleted by the box.
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Assembly Number"), m_assembly);
}

// Replaces all five texts at once; an empty string clears its field.
void GlmxTagDataBox::Show(const GlmxTagData& data) {
    m_tag->setText(QString::fromStdString(data.tag));
    m_descriptor->setText(QString::fromStdString(data.descriptor));
    m_message->setText(QString::fromStdString(data.message));
    m_date->setText(QString::fromStdString(data.date));
    m_assembly->setText(QString::fromStdString(data.assembly));
}

}  // namespace kv::glmx
