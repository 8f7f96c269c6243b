/*
 * Lets the base line edit handle each focus change first, then re-emits it as a signal carrying
 * the same event.
 */
#include "dialogs/xlineedit.h"

#include <QFocusEvent>

XLineEdit::XLineEdit(QWidget* parent) : QLineEdit(parent) {}

void XLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusIn(event);
}

void XLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusOut(event);
}
