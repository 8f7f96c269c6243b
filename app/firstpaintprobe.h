#pragma once

#include <QObject>

class QWidget;

// A measuring aid for start-up benchmarks, off unless the environment holds
// FENROT_FIRST_PAINT_PROBE: prints "first paint" on standard output once the
// window's first paint has been drawn and flushed.
class FirstPaintProbe : public QObject
{
    Q_OBJECT

public:
    static void installIfRequested(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
