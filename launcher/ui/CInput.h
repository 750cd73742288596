#pragma once
// "Input Value": a prompt and one line of text. UI thread only.

#include <QDialog>

class QLabel;
class QLineEdit;

class CInput : public QDialog {
    Q_OBJECT

public:
    CInput(const QString& prompt, QWidget* parent = nullptr);
    QString Text() const;
    QLineEdit* Edit() const { return m_edit; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};
