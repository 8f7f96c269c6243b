#include "engine/xmovejournal.h"

#include "cells/datarootpaths.h"
#include "log/xlogmanager.h"
#include "platform/pathaccess.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <memory>

namespace {

// The first line of every journal this program writes; a file without it is
// somebody else's and is never read, written or removed.
const QByteArray kHeader = "fenrot journal 1\n";
// What a start reads of a journal at most: far more than a run records
// between two saves, and a bound on what a planted file can make it do.
const qint64 kMaxBytes = 16 * 1024 * 1024;
const int kMaxLineBytes = 64 * 1024;
const int kMaxRecords = 200000;
// The largest record number a JSON number carries exactly.
const double kMaxNumber = 9007199254740992.0;

struct State
{
    QMutex mutex;
    // The journal these counts belong to; another data root starts afresh.
    QString path;
    std::unique_ptr<QFile> file;
    // The file at path is ours: written by this run or left by the last one.
    bool onDisk = false;
    // The file at path is not a journal of this program.
    bool foreign = false;
    bool failureReported = false;
    // The file ends amid a line that a kill cut off.
    bool lineEndOwed = false;
    quint64 last = 0;
    // Moves no written config.json holds yet, and temporaries in the making.
    QSet<quint64> pendingMoves;
    QSet<quint64> openTemporaries;
    QVector<XMoveJournal::Record> leftMoves;
};

State& state()
{
    static State* s = new State;
    return *s;
}

// Forgets what belongs to another data root's journal. Mutex held.
void follow(State& s)
{
    const QString path = XMoveJournal::path();
    if (path == s.path) {
        return;
    }
    s.path = path;
    s.file.reset();
    s.onDisk = false;
    s.foreign = false;
    s.lineEndOwed = false;
    s.pendingMoves.clear();
    s.openTemporaries.clear();
    s.leftMoves.clear();
}

void reportFailure(State& s, const QString& reason)
{
    if (!s.failureReported) {
        s.failureReported = true;
        writeLog("move journal cannot be written, a run cut off before its next save may leave "
                 "nodes without their files: " +
                     s.path + ": " + reason,
                 LogLevel_Warning);
    }
}

// Appends one record line; false when it did not reach the file. Mutex held.
bool append(State& s, const QJsonObject& record)
{
    follow(s);
    if (s.foreign) {
        return false;
    }
    QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    if (s.file && !QFileInfo::exists(s.path)) {
        // Removed under us: what it held is gone, what comes is kept anew.
        s.file.reset();
        s.onDisk = false;
    }
    if (!s.file) {
        const QFileInfo entry(s.path);
        if (!s.onDisk && (entry.exists() || entry.isSymLink())) {
            // Not made by this program: it is left as it is.
            s.foreign = true;
            writeLog("move journal: " + s.path +
                         " is there already and is no journal of this run, it is left alone",
                     LogLevel_Warning);
            return false;
        }
        auto file = std::make_unique<QFile>(s.path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            reportFailure(s, file->errorString());
            return false;
        }
        s.file = std::move(file);
        s.onDisk = true;
    }
    const qint64 before = s.file->size();
    if (before == 0) {
        bytes.prepend(kHeader);
    } else if (s.lineEndOwed) {
        bytes.prepend('\n');
    }
    if (s.file->write(bytes) != bytes.size()) {
        // A part of a line would spoil the line written after it.
        reportFailure(s, s.file->errorString());
        s.file->resize(before);
        return false;
    }
    s.failureReported = false;
    s.lineEndOwed = false;
    return true;
}

// Removes the file once nothing on it is still needed. Mutex held.
void removeWhenDone(State& s)
{
    follow(s);
    if (!s.onDisk || s.foreign || !s.pendingMoves.isEmpty() || !s.openTemporaries.isEmpty()) {
        return;
    }
    s.file.reset();
    if (QFile::remove(s.path) || !QFileInfo::exists(s.path)) {
        s.onDisk = false;
    }
}

// Gives the record the next number and writes it; the number joins open
// when the record reached the file. Mutex held.
quint64 appendNumbered(State& s, const char* op, QJsonObject record, QSet<quint64>* open)
{
    const quint64 number = ++s.last;
    record.insert(QStringLiteral("n"), double(number));
    record.insert(QStringLiteral("op"), QLatin1String(op));
    if (append(s, record) && open) {
        open->insert(number);
    }
    return number;
}

// A path as a record may hold it: absolute, with no NUL.
bool isRecordedPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0));
}

} // namespace

QString XMoveJournal::path()
{
    return configEntryPath(QStringLiteral(".fenrot-journal"));
}

quint64 XMoveJournal::recordMove(const QString& from, const QString& to)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    return appendNumbered(s, "move", {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}},
                          &s.pendingMoves);
}

void XMoveJournal::moveFailed(quint64 number)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    follow(s);
    if (!s.pendingMoves.remove(number)) {
        return;
    }
    // Nothing else on record: the file goes, and the move's record with it.
    removeWhenDone(s);
    if (s.onDisk) {
        appendNumbered(s, "failed", {{QStringLiteral("of"), double(number)}}, nullptr);
    }
}

quint64 XMoveJournal::recordTemporary(Kind kind, const QString& temporary, const QString& source)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    QJsonObject record{{QStringLiteral("temp"), temporary}};
    if (kind == Kind_Copy) {
        record.insert(QStringLiteral("source"), source);
        record.insert(QStringLiteral("id"), platformEntryIdentity(source));
    }
    return appendNumbered(s, kind == Kind_Copy ? "copy" : "save", record, &s.openTemporaries);
}

void XMoveJournal::temporaryGone(quint64 number)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    follow(s);
    if (s.openTemporaries.remove(number)) {
        removeWhenDone(s);
    }
}

quint64 XMoveJournal::mark()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    return s.last;
}

void XMoveJournal::savedUpTo(quint64 mark)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    follow(s);
    for (auto it = s.pendingMoves.begin(); it != s.pendingMoves.end();) {
        if (*it <= mark) {
            it = s.pendingMoves.erase(it);
        } else {
            ++it;
        }
    }
    removeWhenDone(s);
}

QVector<XMoveJournal::Record> XMoveJournal::takeLeftRecords()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    follow(s);
    s.leftMoves.clear();
    const QFileInfo entry(s.path);
    if (!entry.exists() && !entry.isSymLink()) {
        return {};
    }
    QByteArray text;
    QString error;
    bool cutShort = false;
    if (entry.isSymLink() ||
        !platformReadRegularFile(s.path, kMaxBytes, &text, &error, &cutShort) ||
        (!text.isEmpty() && !text.startsWith(kHeader))) {
        s.foreign = true;
        writeLog("move journal: " + s.path + " is no journal this program can read (" +
                     (error.isEmpty() ? QStringLiteral("no journal's first line") : error) +
                     "), it is left alone",
                 LogLevel_Warning);
        return {};
    }
    s.onDisk = true;
    if (cutShort) {
        writeLog("move journal: " + s.path + " is longer than " + QString::number(kMaxBytes) +
                     " bytes, only its first records are read",
                 LogLevel_Warning);
    }
    // Killed amid a record: the next record starts a line of its own.
    s.lineEndOwed = !text.isEmpty() && !text.endsWith('\n');

    QVector<Record> records;
    QSet<quint64> failed;
    // The last piece has no line end: a record cut off in its writing.
    const QList<QByteArray> lines = text.mid(kHeader.size()).split('\n');
    for (int i = 0; i + 1 < lines.size() && records.size() < kMaxRecords; ++i) {
        if (lines.at(i).size() > kMaxLineBytes) {
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(lines.at(i)).object();
        const double n = object.value(QStringLiteral("n")).toDouble();
        if (!(n >= 1 && n <= kMaxNumber)) {
            continue;
        }
        Record record;
        record.number = quint64(n);
        s.last = qMax(s.last, record.number);
        const QString op = object.value(QStringLiteral("op")).toString();
        if (op == QLatin1String("failed")) {
            failed.insert(quint64(object.value(QStringLiteral("of")).toDouble()));
            continue;
        }
        if (op == QLatin1String("move")) {
            record.from = object.value(QStringLiteral("from")).toString();
            record.to = object.value(QStringLiteral("to")).toString();
        } else if (op == QLatin1String("copy") || op == QLatin1String("save")) {
            record.kind = op == QLatin1String("copy") ? Kind_Copy : Kind_Save;
            record.to = object.value(QStringLiteral("temp")).toString();
            record.from = object.value(QStringLiteral("source")).toString();
            record.identity = object.value(QStringLiteral("id")).toString();
            if (record.kind == Kind_Copy &&
                (!isRecordedPath(record.from) || record.identity.isEmpty())) {
                continue;
            }
        } else {
            continue;
        }
        if ((record.kind == Kind_Move && !isRecordedPath(record.from)) ||
            !isRecordedPath(record.to)) {
            continue;
        }
        records.append(record);
    }
    QVector<Record> kept;
    for (const Record& record : qAsConst(records)) {
        if (record.kind != Kind_Move) {
            kept.append(record);
        } else if (!failed.contains(record.number)) {
            kept.append(record);
            s.leftMoves.append(record);
            s.pendingMoves.insert(record.number);
        }
    }
    return kept;
}

void XMoveJournal::keepTemporary(quint64 number)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    follow(s);
    if (s.onDisk) {
        s.openTemporaries.insert(number);
    }
}

QVector<XMoveJournal::Record> XMoveJournal::leftMoves()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    follow(s);
    return s.leftMoves;
}
