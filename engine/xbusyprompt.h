#pragma once

#include <QString>

// The busy prompt as the file engine asks for it: shown when a job is queued
// (GUI thread), hidden when the worker finds the queue empty (worker thread).
// The prompt carries both to the GUI thread itself. The window hands the
// engine one (XNodeFileManager::setBusyPrompt); the engine owns none.
class XBusyPrompt
{
public:
    virtual void postShow(QString text) = 0;
    virtual void postHide() = 0;

protected:
    ~XBusyPrompt() = default;
};
