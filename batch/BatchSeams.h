// The two small interfaces through which a batch run reaches the outside world:
// the log (with the stop flag and the progress) and the host (message pump,
// overwrite question, message box, wait cursor, file status). The batch dialog
// implements them on Win32, the tests and the command line with plain objects.
// What the run may hold in memory is no front end's business: the request
// carries it (CBatchMemoryPolicy).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct CBatchOptions;
class CBatchTargets;

// Answers of the overwrite question; the values are the question's button ids.
enum class EOverwriteAnswer : int {
    kYes = 1,
    kCancel = 2,
    kNo = 7,
    kAll = 1043,
};

// The log window's side. Once the window is gone (it may be closed during a pump
// once the stop flag is set) its body must take every further call and do nothing:
// the run ends at its next check and writes nothing more.
//
// With several workers every call comes from the thread that called RunBatch,
// except IsStopped (see there).
class IBatchLog {
public:
    virtual ~IBatchLog() = default;
    // Appends text at the end of the log; texts carry their own line breaks.
    virtual void AppendLog(const std::string& strText) = 0;
    // The stop flag: set by the stop button, by the answer cancel, and when the run
    // is over. Asked once before each target is taken, in target order; with
    // several workers on the worker that takes it.
    virtual bool IsStopped() const = 0;
    virtual void SetStop() = 0;
    // File n of total has begun (a stop or a quit seen before a file leaves it
    // uncounted): the log window's caption (BatchProgressCaption), the command
    // line's progress line. With several workers: its log is printed next.
    virtual void SetProgress(size_t n, size_t total) = 0;
    // The run is over, nFinished of nTotal files went through their step: the log
    // may be closed now (the close button is enabled).
    virtual void RunOver(size_t /*nFinished*/, size_t /*nTotal*/) {}
};

// With several workers the host is called from the worker threads (never two
// questions at once): the command line's is made for that.
class IBatchHost {
public:
    virtual ~IBatchHost() = default;
    // Lets waiting messages run; false when the application is quitting.
    virtual bool PumpMessages() = 0;
    // Asked before an existing output is written.
    virtual EOverwriteAnswer AskOverwrite(const std::string& strPath) = 0;
    // Every existing output is overwritten without a question (--overwrite all):
    // also one that another program saves after the step found none there. Any
    // other host keeps such a file.
    virtual bool ReplacesUnasked() const { return false; }
    // Whether AskOverwrite puts the question to someone, whose questions then come
    // in target order; false when its answer is fixed whatever the file.
    virtual bool AsksOverwrite() const { return true; }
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
    // The target list is made, before the first file: the command line warns of
    // outputs that several targets write.
    virtual void OnTargetsListed(const CBatchOptions& /*options*/, const CBatchTargets& /*targets*/) {}
    // The step is about to read this source.
    virtual void OnLoad(const std::string& /*strSourcePath*/) {}
    // Several workers only: the worker that took target nTarget (from 0) waits
    // until an earlier target is done, because both name one file, its question
    // must come after the earlier ones, or its picture would not fit the memory
    // (the request's CBatchMemoryPolicy) beside the pictures of the files in flight.
    virtual void OnTargetWaits(size_t /*nTarget*/) {}
};
