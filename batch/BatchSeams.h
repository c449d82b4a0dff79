// The two small interfaces through which a batch run reaches the outside world:
// the log (with the stop flag and the progress caption) and the host (message pump,
// overwrite question, message box, wait cursor, file status). The batch dialog
// implements them on Win32, the tests and the command line with plain objects.
#pragma once
#include <cstddef>
#include <string>

// Answers of the overwrite question.
enum : int {
    kOverwriteYes = 1,
    kOverwriteCancel = 2,
    kOverwriteNo = 7,
    kOverwriteAll = 1043,
};

// The log window's side. Once the window is gone (it may be closed during a pump
// once the stop flag is set) its body must take every further call and do nothing:
// the run ends at its next check and writes nothing more.
class IBatchLog {
public:
    virtual ~IBatchLog() = default;
    // Appends text at the end of the log; texts carry their own line breaks.
    virtual void AppendLog(const std::string& strText) = 0;
    // The stop flag: set by the stop button, by the answer cancel, and when the run
    // is over.
    virtual bool IsStopped() const = 0;
    virtual void SetStop() = 0;
    // File n of total is about to be processed: the log window's caption
    // (BatchProgressCaption), the command line's progress line.
    virtual void SetProgress(size_t n, size_t total) = 0;
    // The run is over: the log may be closed now (the close button is enabled).
    virtual void RunOver() {}
};

class IBatchHost {
public:
    virtual ~IBatchHost() = default;
    // Lets waiting messages run; false when the application is quitting.
    virtual bool PumpMessages() = 0;
    // Asked before an existing output is written: kOverwriteYes, kOverwriteNo,
    // kOverwriteAll or kOverwriteCancel.
    virtual int AskOverwrite(const std::string& strPath) = 0;
    // The message box "Illegal save file type." (kBatchIllegalFormat).
    virtual void ShowIllegalFormat() = 0;
    // Around the pixel comparison, which can take a while on a large picture.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Whether something (file or folder) exists at the path.
    virtual bool PathExists(const std::string& strPath) = 0;
    // The run has started (the log is shown and a first pump went through): the
    // batch dialog hides until the log is closed.
    virtual void HideBatchDialog() {}
};
