#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class XFileJobHost;
class XHexagon;

// Job types, carried as plain ints.
enum OType
{
    OType_None = 0, // a job made without a window; does nothing
    OType_SaveConfigJson = 1,
    OType_DropAddNode = 2,
    OType_SafeDeleteNode = 3,
    OType_SafeDeleteNodeTree = 4, // nobody queues it; does nothing
    OType_SafeExitProcess = 5,
};

// One queued file job. It points at the window and node it works on but owns
// neither. From XNodeFileManager::appendItem on the queue owns the job: the
// worker deletes it after running it, teardown deletes it unrun.
class XFileThreadItem : public QObject
{
    Q_OBJECT

public:
    // A null window makes an OType_None job.
    XFileThreadItem(XFileJobHost* parentWnd, int oType);

    void setConfigJson(QByteArray text);

    // A window's save job without text takes the window's cells as they are
    // when it starts: the worker builds the text while no thread is inside
    // the cells, or else waits for the window's thread to build it. A window
    // that goes first answers here instead. Any thread.
    void answerWindowText(const QByteArray& text);

    // Replaces config.json with text (CR LF line ends) only when every byte
    // reached the disk; otherwise the old file stays as it was and the failure
    // is logged. Any thread.
    static bool writeConfigFile(const QByteArray& text);

    // Runs the job by its type, on the worker (and at teardown for the newest
    // queued save). Virtual so that tests can queue jobs of their own.
    virtual void run();

    XFileJobHost* parentWnd;
    QString srcFullPath;
    int oType;
    XHexagon* hitNode = nullptr;
    QByteArray configJson;
    // A save: the moves journaled before it was queued (XMoveJournal::mark),
    // all of which its text holds.
    quint64 journalMark = 0;

private:
    struct TextRequest;

    QByteArray windowText();
    void saveConfigJson();
    void dropAddNode();
    void safeDeleteNode();
    void postExitProcess();

    // Shared with the window's answer, which may come after the job is gone.
    std::shared_ptr<TextRequest> m_pTextRequest;
};
