// The editor as an LV2 UI: the same panel as the VST 2 editor, its
// controller over the plug-in's control ports (port = kFirstControl +
// parameter index). It knows no engine: the values it shows are what the
// host tells it (port_event) and what the user sets, which it writes to the
// host through the host's write function. The panel works in normalised
// values, the ports in their own (Type 0-4, FFT Size in samples): a port's
// value is read as the plug-in reads it (readLv2Port), and a user's value
// written as the port takes it (lv2PortValue).
//
// Echo: LV2 hosts do not send a UI's own writes back (jalv does not), so a
// user's change moves the panel here, after the write. A port event stores
// the value and moves the controls, and never writes back.
//
// Gestures: a drag is bracketed by ui:touch where the host offers it
// (grabbed at the press, released at the release), as beginEdit/endEdit
// bracket it in VST 2; clicks, keys and the wheel are single writes.
//
// Scale: the UI opens at 1 or 2 (EditorScale.h), given the host's
// ui:scaleFactor as its hint; the window and its size hints are in device
// pixels (406 x 500 at 2), and so is the size told through ui:resize.
// Except in a host whose toolkit counts sizes in units of n device pixels
// (HostToolkit.h): jalv.gtk3 under GDK_SCALE=2 makes the box around the UI
// from the window's size as it finds it when it embeds the window, and
// Qtractor from the size told, each read in its own units, so a 406 x 500
// window got a box of 812 x 1000 with the editor in one corner. There the
// window appears at its device size divided by n (it must never be seen at
// its device size before the host has read it), and the size told is that
// too; at the host's first idle, the box made, the window takes its device
// size and is drawn whole: box and window both 406 x 500.
//
// Threads: the host calls everything on its user-interface thread.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>
#include <optional>

#include "CFrameDriver.h"
#include "EditorController.h"
#include "TrellisorPanel.h"
#include "TrellisorParams.h"

namespace trellisor::lv2 {

class TrellisorLv2Ui final : public EditorController, private CFrameDriver::Client {
public:
    // What the host gave the UI: its write function (and controller), and
    // the optional features it offered (null when not).
    struct Host {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Touch* touch = nullptr;
        const LV2UI_Resize* resize = nullptr;
        // ui:scaleFactor from the options, when given (NaN: of another type).
        std::optional<double> scaleFactor;
    };

    explicit TrellisorLv2Ui(const Host& host);
    ~TrellisorLv2Ui();
    TrellisorLv2Ui(const TrellisorLv2Ui&) = delete;
    TrellisorLv2Ui& operator=(const TrellisorLv2Ui&) = delete;

    // Decides the scale, opens the editor's window in the host's parent
    // window and tells the host its size (ui:resize, where offered). False
    // when the window cannot open (the platform has said why on standard
    // error).
    bool open(void* parent);
    // The open window's native id: the widget the host embeds.
    uintptr_t widget() const;

    // The host's value of a port. Control ports store it and move their
    // controls; every other port (audio, the latency output) and every
    // format but plain floats is ignored.
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // The host's idle call (ui:idleInterface): the window's events, the
    // redraw of what changed. 0: the UI is still there.
    int hostCallsIdle();

    // The controller, over the ports.
    float getParameter(long index) override;
    void setParameterAutomated(long index, float value) override;
    void beginEdit(long index) override;
    void endEdit(long index) override;
    void doIdleStuff() override { driver.doIdleStuff(); }
    uint32_t currentTicks() override { return CFrameDriver::getTicks(); }

private:
    CFrame* drivenFrame() const override { return panel.getFrame(); }
    void update() override { panel.update(); }
    void idle() override { driver.runIdle(); }

    Host host;
    bool growPending = false;
    float values[kNumRealParams];
    TrellisorPanel panel{*this};
    CFrameDriver driver{*this};
};

}  // namespace trellisor::lv2
