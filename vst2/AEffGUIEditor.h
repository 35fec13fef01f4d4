// The VST 2 editor interface on the view toolkit: translates the host's
// editor opcodes into calls on the frame and on the frame's driver
// (CFrameDriver, in the toolkit), which holds what is not VST 2: the idle
// pass, the update flag, the pacing of tracking loops and the clock. What
// stays here is VST 2's: the rectangle answered to effEditGetRect, the
// host's key record converted once, the process-wide knob mode, and the
// frame's requests answered through the effect (edits, the host's idle,
// own windows).
//
// On Linux the host hands a parent X11 window to open(); the concrete
// editor builds its frame on it (the frame opens the child window through
// the platform layer), and idle() processes that window's pending events,
// which reach the frame as the host's mouse and key requests would.
//
// Threads: every operation runs on the host's user-interface thread except
// setParameter, which may run on the thread that sets parameters: it only
// raises the update flag. Nothing here locks or throws.
#pragma once

#include <cstdint>

#include "AEffEditor.h"
#include "CFrameDriver.h"
#include "CFrameOwner.h"

class CFrame;

// The frame's owner (CFrameOwner) is a virtual base, so that a concrete
// editor may also implement an interface that extends it (the product's
// editor controller) with one owner for its frame.
class AEffGUIEditor : public AEffEditor, public virtual CFrameOwner, private CFrameDriver::Client {
public:
    // Registers itself as the effect's editor and sets effFlagsHasEditor.
    explicit AEffGUIEditor(AudioEffect* effect);
    // Does nothing: the concrete editor's close destroys the frame and the
    // effect destroys the editor.
    ~AEffGUIEditor() override;

    int32_t getRect(ERect** rect) override;
    int32_t open(void* ptr) override;
    // The driver's idle pass (CFrameDriver::runIdle).
    void idle() override;
    // Nothing here; a concrete editor brings its views up to date.
    void update() override {}
    // Raises the driver's update flag; any thread.
    void postUpdate() override { driver.postUpdate(); }
    void draw(ERect* rect) override;
    int32_t mouse(int32_t x, int32_t y) override;
    // The host's key record becomes the toolkit's, field by field.
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    int32_t setKnobMode(int val) override;
    bool onWheel(float distance) override;

    virtual void setParameter(int32_t index, float value);
    // The driver's pacing (CFrameDriver::doIdleStuff): this editor's idle,
    // then the effect's masterIdle.
    void doIdleStuff() override { driver.doIdleStuff(); }

    // What the frame asks of its owner, answered over the effect: edits go
    // to the effect's beginEdit/endEdit (when it has the extended
    // interface), the clock is getTicks, the knob mode knobMode, and window
    // requests become the host's openWindow, closeWindow and sizeWindow.
    void beginEdit(long index) override;
    void endEdit(long index) override;
    uint32_t currentTicks() override { return CFrameDriver::getTicks(); }
    long getKnobMode() override { return knobMode; }
    void* openWindow(CWindowRecord& record) override;
    void closeWindow(CWindowRecord& record) override;
    bool sizeWindow(long width, long height) override;

    // The driver's clock: blocks for ms * 60 / 1000 platform ticks; platform
    // ticks * 1000 / 60, in 32-bit unsigned arithmetic.
    static void wait(uint32_t ms) { CFrameDriver::wait(ms); }
    static uint32_t getTicks() { return CFrameDriver::getTicks(); }

    CFrame* getFrame() const { return frame; }
    uint32_t getLastIdleTime() const { return driver.getLastIdleTime(); }

    // Knob mode shared by every editor of the process; 0 at load time.
    static int knobMode;

protected:
    ERect rect{0, 0, 0, 0};
    CFrame* frame = nullptr;

private:
    // What the driver asks: the frame, and the host's idle (the effect's
    // masterIdle, skipped without an effect).
    CFrame* drivenFrame() const override { return frame; }
    void hostIdle() override;

    CFrameDriver driver{*this};
    // The record the host was handed for an own-window frame; the host may
    // keep its address until the window is closed. One own window at a time.
    VstWindow ownWindow{};
};
