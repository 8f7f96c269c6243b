#pragma once

#include <QByteArray>
#include <QList>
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
    // Writes the lines of several records with one call to the system, in
    // their order; nothing is held back for records queued later.
    static void writeLines(const QList<XLogItem*>& items);
    // The line as it goes into the file: UTF-8, ending in CR LF.
    QByteArray formatLine() const;
    // Appends that line to out.
    void appendLine(QByteArray* out) const;

    static QString levelText(int level);

    QString text;
    int level;
};
