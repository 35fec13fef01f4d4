#include "TrellisorLv2Ui.h"

#include <cstring>

#include "CFrame.h"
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
    if (!panel.open(parent)) return false;
    if (host.resize && host.resize->ui_resize)
        host.resize->ui_resize(host.resize->handle, int(panel.getWidth()), int(panel.getHeight()));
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
    values[index] = value;
    panel.setParameter(int32_t(index));
}

int TrellisorLv2Ui::hostCallsIdle() {
    driver.runIdle();
    return 0;
}

float TrellisorLv2Ui::getParameter(long index) { return isControl(index) ? values[index] : 0.0f; }

void TrellisorLv2Ui::setParameterAutomated(long index, float value) {
    if (!isControl(index)) return;
    values[index] = value;
    if (host.write) host.write(host.controller, kFirstControl + uint32_t(index), sizeof(float), 0, &value);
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
