// What the Trellisor editor needs of whatever drives it: read a parameter,
// write one as a user's change (automated), and, as the owner of the
// editor's frame, bracket gestures (beginEdit/endEdit) and give idle time to
// tracking loops (doIdleStuff). A plug-in format's editor implements it over
// its effect; a user-interface module that talks to its host through ports
// implements it over port writes, with no engine inside.
//
// Parameter indices are the effect's: 0 FreqNudge, 1 Regen, 2 Type,
// 3 keepfreqs, 4 FFT Size, 5 Thresh, 6 Win Type; values are normalised
// (0 to 1).
//
// Threads: the editor calls all of it on the user-interface thread.
#pragma once

#include "CFrameOwner.h"

class EditorController : public virtual CFrameOwner {
public:
    // The value the parameter holds now.
    virtual float getParameter(long index) = 0;
    // A user gesture set the parameter: store it and tell the host, which
    // records it for automation.
    //
    // Who echoes: when this returns, the panel must have heard of the
    // change (TrellisorPanel::setParameter(index)), so that the parameter's
    // other views (a slider's display) show the new value. A host that sends
    // every change back to its editor at once does it: in VST 2 the effect's
    // setParameterAutomated calls its setParameter, which calls the editor's,
    // before it returns. A host that does not echo a UI's own writes (LV2
    // hosts such as jalv) leaves it to the controller, which then tells the
    // panel itself after writing. Telling the panel twice of a value it
    // holds changes nothing.
    virtual void setParameterAutomated(long index, float value) = 0;

protected:
    ~EditorController() = default;
};
