#include "TrellisorLv2Ui.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "CFrame.h"
#include "Diagnostics.h"
#include "EditorScale.h"
#include "Lv2Plugin.h"
#include "Window.h"

namespace trellisor::lv2 {

namespace {

bool isControl(long index) { return index >= 0 && index < kNumRealParams; }

// How many device pixels make one unit of the host's toolkit: GDK_SCALE (a
// whole number 2 to 8) when GTK 3 is loaded in this process, else 1. GTK 2
// hosts (Ardour) and Qt hosts ignore GDK_SCALE.
int hostToolkitScale() {
    const char* gdkScale = std::getenv("GDK_SCALE");
    if (!gdkScale || gdkScale[0] < '2' || gdkScale[0] > '8' || gdkScale[1] != 0)
        return 1;
    void* gtk3 = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk3)
        return 1;
    dlclose(gtk3);
    return gdkScale[0] - '0';
}

}  // namespace

TrellisorLv2Ui::TrellisorLv2Ui(const Host& host) : host(host) {
    // Until the host's port events arrive (jalv sends every control's value
    // right after instantiate), the controls show the defaults.
    for (const ParamInfo& p : kParams) values[p.index] = p.defaultValue;
}

TrellisorLv2Ui::~TrellisorLv2Ui() { panel.close(); }

bool TrellisorLv2Ui::open(void* parent) {
    const int scale = decideEditorScale(host.scaleFactor);
    if (!panel.open(parent, scale)) return false;
    const int width = int(panel.getWidth()) * scale, height = int(panel.getHeight()) * scale;
    const int toolkit = hostToolkitScale();
    // In the host's units, rounded up: a box a pixel too large, never too small.
    const int hostWidth = (width + toolkit - 1) / toolkit, hostHeight = (height + toolkit - 1) / toolkit;
    if (toolkit > 1) {
        // The host reads the window's size in its own units: the window
        // shows itself at the size its box must have in those units, and
        // grows to its device size at the host's first idle (growToDevice).
        platform::debug("LV2 editor: the host's GTK 3 scales by GDK_SCALE=%d: the window opens at %d x %d "
                        "and takes its %d x %d at the first idle",
                        toolkit, hostWidth, hostHeight, width, height);
        panel.getFrame()->getPlatformWindow()->setSize(hostWidth, hostHeight);
        growPending = true;
    }
    if (host.resize && host.resize->ui_resize)
        host.resize->ui_resize(host.resize->handle, hostWidth, hostHeight);
    return true;
}

void TrellisorLv2Ui::growToDevice() {
    growPending = false;
    CFrame* frame = panel.getFrame();
    if (!frame || !frame->getPlatformWindow()) return;
    frame->getPlatformWindow()->setSize(int(panel.getWidth()) * frame->getScale(),
                                        int(panel.getHeight()) * frame->getScale());
    frame->draw(static_cast<CView*>(nullptr));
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
    if (growPending) growToDevice();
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
