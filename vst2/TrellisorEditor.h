// The plug-in's editor as the VST 2 effect holds it: a thin shell that gives
// the host's editor opcodes (through AEffGUIEditor) to the format-free
// panel, and implements the panel's controller over the effect: parameters
// are the effect's getParameter and setParameterAutomated (whose echo, the
// effect's setParameter calling this editor's, tells the panel before it
// returns), gestures its beginEdit/endEdit, and a tracking loop's idle is
// the pacing of AEffGUIEditor's frame driver.
//
// Scale: the editor opens at 1 or 2 (EditorScale.h: the user's
// TRELLISOR_SCALE, else the X screen's Xft.dpi). Hosts ask for the size
// (effEditGetRect) before they open the editor, and scanners construct the
// effect with no display at all, so the scale is decided on the
// user-interface thread at the first getRect or open, never in the
// constructor, and kept for the editor's life: the size answered is the
// size of the window opened, 406 x 500 device pixels at scale 2, told in
// the host's units (HostToolkit.h: halved in a host whose Qt or GTK 3
// counts two device pixels a unit).
//
// Threads: open, close, update and every controller call run on the host's
// user-interface thread. setParameter may run on the thread that sets
// parameters: the panel then touches no view, and this only raises the
// update flag.
#pragma once

#include <cstdint>

#include "AEffGUIEditor.h"
#include "EditorController.h"
#include "TrellisorPanel.h"

class TrellisorEditor : public AEffGUIEditor, public EditorController {
public:
    // The panel loads its background; the window size is taken from it.
    explicit TrellisorEditor(AudioEffect* effect);
    // Closes; the panel releases the background.
    ~TrellisorEditor() override;

    // The window's size in device pixels: the panel's size times the
    // scale, decided here when it is not yet.
    int32_t getRect(ERect** rect) override;
    // Builds the panel's frame on the host's window at the editor's scale
    // (decided here when it is not yet); answers 1, or 0 when the frame
    // cannot be created. An editor that is still open is closed first.
    int32_t open(void* ptr) override;
    // Fixes the scale (1 or 2; anything else is 1) of the windows the
    // editor opens from now on, instead of deciding it (tools, tests).
    void setScale(int scale);
    // 0 while undecided.
    int getScale() const { return scale; }
    // Tears the panel's frame and views down. Harmless when already closed.
    void close() override;
    // Sets the controls of parameter index to the effect's present value
    // (the value argument is not used) and raises the update flag; does
    // nothing while closed. Off the user-interface thread the panel marks
    // the index and the next idle sets the controls.
    void setParameter(int32_t index, float value) override;
    // Sets the controls of the parameters marked by other threads.
    void update() override;

    // The controller, over the effect.
    float getParameter(long index) override;
    void setParameterAutomated(long index, float value) override;

    TrellisorPanel& panel() { return contents; }
    const TrellisorPanel& panel() const { return contents; }

private:
    // Decides the scale at the first call, then keeps it.
    void decideScale();

    TrellisorPanel contents;
    int scale = 0;
};
