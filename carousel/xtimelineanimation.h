#pragma once

#include <QTimeLine>

// A 300 ms time line that hands each of its values to updateValue; the
// subclasses turn the value into property changes of their target.
class XTimeLineAnimation : public QTimeLine
{
    Q_OBJECT

public:
    explicit XTimeLineAnimation(QObject* parent);

    // Runs from 0 to 1 (forward) or from 1 to 0 (backward), always from the
    // start, wherever an earlier run had got to.
    void startForward();
    void startBackward();

protected:
    virtual void updateValue(qreal value) = 0;

private slots:
    void onValueChanged(qreal value);

private:
    void startIn(QTimeLine::Direction direction);
};
