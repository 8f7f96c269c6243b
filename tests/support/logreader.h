#pragma once

// Reading back what this process wrote to its log file.

#include <QByteArray>
#include <QString>

#include <functional>

namespace fenrot::test {

// The log file's content so far; empty while the log has no file.
QByteArray logContent();
QString logText();
// Whether the log file holds text now (the writer may still be behind).
bool logHas(const QString& text);
// Runs the event loop until the log file holds text.
bool waitForLog(const QString& text, int timeoutMs = 10000);
// A log line as the writer puts it: "(Level) | text" and a CRLF.
QByteArray logLine(const char* level, const QString& text);
// Writes a marker and runs the event loop until it is in the file, so that
// everything logged before is there too.
bool logFlushed();
// The log lines written while action runs, between two markers; empty when
// a marker did not reach the file in time. Waits without the event loop.
QByteArray logDuring(const std::function<void()>& action);
// How often needle stands in haystack, overlaps counted.
int countOf(const QByteArray& haystack, const QByteArray& needle);
// The folder of the log files and the config.json backups: "logs" beside
// this test program.
QString logsDir();

} // namespace fenrot::test
