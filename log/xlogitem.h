#pragma once

#include <QString>


// One queued log record. Owned by the queue once appended; the writer thread
// deletes it after writing it (teardown deletes what is left unwritten).
class XLogItem
{
public:
    XLogItem(const QString& text, int level) : text(text), level(level) {}

    // Formats the record into one line and appends it to the log file.
    // Called by the writer thread only; takes g_logMutex for the write.
    void writeLine();

    static QString levelText(int level);

    QString text;
    int level;
};
