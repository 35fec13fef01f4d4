#include "TrellisorLv2Ui.h"

#include <cstring>

#include "CFrame.h"
#include "Diagnostics.h"
#include "EditorScale.h"
#include "HostToolkit.h"
#include "Lv2Plugin.h"
#include "Window.h"

namespace trellisor::lv2 {

namespace {

bool isControl(long index) { return index >= 0 && index < kNumRealParams; }


}  // namespace

TrellisorLv2Ui::TrellisorLv2Ui(const Host& host) : host(host) {
    // Until the host's port events arrive (jalv sends every control's value
    // right after instantiate), the controls show the defaults.
    for (const ParamInfo& p : kParams) values[p.index] = p.defaultValue;
}

TrellisorLv2Ui::~TrellisorLv2Ui() { panel.close(); }

bool TrellisorLv2Ui::open(void* parent) {
    const int scale = decideEditorScale(host.scaleFactor);
    const int width = int(panel.getWidth()) * scale, height = int(panel.getHeight()) * scale;
    const platform::HostToolkit toolkit = platform::hostToolkit();
    const CPoint inUnits(platform::inHostUnits(width, toolkit), platform::inHostUnits(height, toolkit));
    if (toolkit.unit > 1.0) {
        // The host reads the window's size in its own units as the window
        // appears: the window appears at the size its box must have in those
        // units, and takes its device size at the host's first idle.
        platform::debug("LV2 editor: the host's %s counts %g device pixels a unit: the window appears at %d x %d "
                        "and takes its %d x %d at the first idle",
                        toolkit.name.c_str(), toolkit.unit, int(inUnits.h), int(inUnits.v), width, height);
        growPending = true;
    }
    if (!panel.open(parent, scale, growPending ? &inUnits : nullptr)) return false;
    if (host.resize && host.resize->ui_resize)
        host.resize->ui_resize(host.resize->handle, int(inUnits.h), int(inUnits.v));
    return true;
}

uintptr_t TrellisorLv2Ui::widget() const {
    CFrame* frame = panel.getFrame();
    platform::Window* window = frame ? frame->getPlatformWindow() : nullptr;
    return window ? window->nativeId() : 0;
}

void TrellisorLv2Ui::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    const long index = long(port) - long(kFirstControl);
    if (!isControl(index) || format != 0 || size != sizeof(float) || buffer == nullptr) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    // Stored as the plug-in reads it, so that the controls show what sounds.
    values[index] = readLv2Port(kParams[index], value);
    panel.setParameter(int32_t(index));
}

int TrellisorLv2Ui::hostCallsIdle() {
    if (growPending && panel.getFrame()) {
        growPending = false;
        panel.getFrame()->showWholeWindow();
    }
    driver.runIdle();
    return 0;
}

float TrellisorLv2Ui::getParameter(long index) { return isControl(index) ? values[index] : 0.0f; }

void TrellisorLv2Ui::setParameterAutomated(long index, float value) {
    if (!isControl(index)) return;
    values[index] = value;
    // In the port's own values: a list's point as its whole number.
    const float portValue = lv2PortValue(kParams[index], value);
    if (host.write) host.write(host.controller, kFirstControl + uint32_t(index), sizeof(float), 0, &portValue);
    // The host does not echo its UI's writes: the panel hears of it here.
    panel.setParameter(int32_t(index));
}

void TrellisorLv2Ui::beginEdit(long index) {
    if (isControl(index) && host.touch && host.touch->touch)
        host.touch->touch(host.touch->handle, kFirstControl + uint32_t(index), true);
}

void TrellisorLv2Ui::endEdit(long index) {
    if (isControl(index) && host.touch && host.touch->touch)
        host.touch->touch(host.touch->handle, kFirstControl + uint32_t(index), false);
}

}  // namespace trellisor::lv2
