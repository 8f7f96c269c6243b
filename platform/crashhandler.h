#pragma once

// The crash report. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// on any thread writes the dump "yyyy_MM_dd.dmp" (local date) into the working
// folder, replacing one of the same day, with the signal, the fault address,
// the thread, a backtrace and the memory map; appends the level-4 lines
// "Exception Code: " and "Exception addr: " (lower-case hexadecimal) to the log
// file; starts the notice program "fenrotnotice" found beside this program;
// and ends the process with the signal. The handler runs on an alternate
// stack and calls nothing but async-signal-safe functions.
//
// The lines go to the log's file, which the handler follows from its install
// on (XLogManager::watchFile); once the log has closed it they are dropped, as
// writeLog drops them. Before the log has a file, the handler creates one as
// the log would.
//
// Install once, on the GUI thread after the application object exists; later
// calls do nothing.
// False, with a log line, when the handlers could not be installed.
bool platformInstallCrashHandler();
