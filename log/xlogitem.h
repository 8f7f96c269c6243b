#pragma once

#include <QByteArray>
#include <QString>
#include <QTypeInfo>

#include <utility>

// One queued log record, held by value in the queue: the writer thread
// formats it into one line and the queue's storage is used again.
class XLogItem
{
public:
    XLogItem() = default;
    XLogItem(QString text, int level) : text(std::move(text)), level(level) {}

    // The line as it goes into the file: UTF-8, ending in CR LF, stamped with
    // the time now. Called by the writer thread only.
    QByteArray formatLine() const;
    // Appends that line to out.
    void appendLine(QByteArray* out) const;

    static QString levelText(int level);

    QString text;
    int level = 0;
};
Q_DECLARE_TYPEINFO(XLogItem, Q_MOVABLE_TYPE);
