#pragma once
// The Qt widgets of a page or dialog as the value exchange (DDX_HartValue) sees them: an edit
// field, a group of radio buttons (the value is the index of the checked one), a check box, a
// combo box by text, a static text, and a number setter of one of our widgets (a scale's or
// gauge's value). Each adapter refers to its widget and lives no longer than it. UI thread only.

#include <functional>
#include <string>
#include <utility>

#include "dialogs/HartValueExchange.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace kv::appkit {

class LineEditValue final : public HartValueControl {
public:
    explicit LineEditValue(QLineEdit& edit) : m_edit(edit) {}
    bool IsReadOnly() const override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void FocusAndSelect() override;

private:
    QLineEdit& m_edit;
};

// The buttons of the group in their order: index i is the button of id i.
class RadioGroupValue final : public HartValueControl {
public:
    explicit RadioGroupValue(QButtonGroup& group) : m_group(group) {}
    std::string Text() const override { return {}; }
    void SetText(const std::string& /*text*/) override {}
    double Number() const override;
    // An index without a button unchecks them all.
    void SetNumber(double value) override;
    void FocusAndSelect() override;

private:
    QButtonGroup& m_group;
};

class CheckBoxValue final : public HartValueControl {
public:
    explicit CheckBoxValue(QCheckBox& box) : m_box(box) {}
    std::string Text() const override { return {}; }
    void SetText(const std::string& /*text*/) override {}
    double Number() const override;
    void SetNumber(double value) override;
    void FocusAndSelect() override;

private:
    QCheckBox& m_box;
};

// Load selects the first entry that starts with the text (case-insensitive); an editable box
// without such an entry shows the text itself.
class ComboTextValue final : public HartValueControl {
public:
    explicit ComboTextValue(QComboBox& box) : m_box(box) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void FocusAndSelect() override;

private:
    QComboBox& m_box;
};

class LabelValue final : public HartValueControl {
public:
    explicit LabelValue(QLabel& label) : m_label(label) {}
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QLabel& m_label;
};

// A number property of one of our widgets, shown through its setter; nothing is read back.
class NumberSetterValue final : public HartValueControl {
public:
    explicit NumberSetterValue(std::function<void(double)> set) : m_set(std::move(set)) {}
    std::string Text() const override { return {}; }
    void SetText(const std::string& /*text*/) override {}
    void SetNumber(double value) override { m_set(value); }

private:
    std::function<void(double)> m_set;
};

}  // namespace kv::appkit
