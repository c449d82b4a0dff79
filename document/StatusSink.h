// Where the document and the view put their status texts: the main frame's status
// line in the program, anything else (a test) that wants to see them; and a chance
// for waiting messages to run, so that a notice paints before a long computation.
// Portable.
#pragma once

class IStatusSink {
public:
    virtual ~IStatusSink() = default;
    // A text for the status line; nullptr puts the idle text back.
    virtual void SetStatusText(const char* pszText) = 0;
    // Lets the messages that are queued already run.
    virtual void RunPendingMessages() = 0;
};

// What the document needs from the program around it besides the settings and
// the prompts: the status line with its chance to paint, and the note that the
// program went idle, which paces next and previous file.
class IDocumentHost : public IStatusSink {
public:
    // True when the program went idle since the last call that returned true;
    // the call takes the note away. A held key queues repeats while a picture is
    // read: one step per return to idle swallows them.
    virtual bool TakeIdleNote() = 0;
};
