#pragma once

#include <QLineEdit>

class QFocusEvent;

// A line edit that reports focus changes as signals, after its own handling
// (so editingFinished on losing the focus comes before focusOut).
class XLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit XLineEdit(QWidget* parent);

signals:
    void focusIn(QFocusEvent* event);
    void focusOut(QFocusEvent* event);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
