// What a frame asks of the editor that owns it: the toolkit's one way up.
// The frame knows nothing of what lies above this interface (a plug-in
// format's editor, a user-interface module talking to its host through
// ports, a test's fake); its owner answers for the frame.
//
// Threads: the frame calls its owner on the user-interface thread only.
#pragma once

#include <cstdint>

// The description of a window a frame asks its owner's host for: position
// and size in screen pixels, a title of at most 127 characters and a style
// word that the frame passes on unread.
struct CWindowRecord {
    char title[128] = {};
    int16_t xPos = 0;
    int16_t yPos = 0;
    int16_t width = 0;
    int16_t height = 0;
    int32_t style = 0;
};

class CFrameOwner {
public:
    // A gesture on the parameter that a control's tag names begins / ends;
    // a tracking control brackets its drag with these.
    virtual void beginEdit(long index) = 0;
    virtual void endEdit(long index) = 0;
    // Called from the controls' mouse-tracking loops: give the host and the
    // frame's window their due (events, idle, redraw of dirty views), paced
    // as the owner sees fit. It must let the window's events be processed,
    // or a tracking loop never sees its button released.
    virtual void doIdleStuff() = 0;
    // Milliseconds on the owner's clock.
    virtual uint32_t currentTicks() = 0;
    // How knobs follow the mouse (the host's knob mode); 0 by default.
    virtual long getKnobMode() { return 0; }

    // Own-window frames only. A window for record from the owner's host:
    // its native handle, or null when there is none (the default).
    virtual void* openWindow(CWindowRecord& record) {
        (void)record;
        return nullptr;
    }
    virtual void closeWindow(CWindowRecord& record) { (void)record; }
    // Asks the host to resize the window the frame lives in; false when the
    // owner's host cannot (the default).
    virtual bool sizeWindow(long width, long height) {
        (void)width;
        (void)height;
        return false;
    }

protected:
    ~CFrameOwner() = default;
};
