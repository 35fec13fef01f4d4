#include "HostToolkit.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// A library already loaded in this process, or null (nothing is loaded).
struct Loaded {
    explicit Loaded(char const* soname) : handle(dlopen(soname, RTLD_LAZY | RTLD_NOLOAD)) {}
    ~Loaded() {
        if (handle)
            dlclose(handle);
    }
    Loaded(Loaded const&) = delete;
    Loaded& operator=(Loaded const&) = delete;
    void* handle;
};

// The running Qt application's device pixel ratio, through Qt's exported
// C++ symbols (the same in Qt 5 and 6): QCoreApplication::self and
// QGuiApplication::devicePixelRatio() const. 0 when Qt or its GUI
// application is not there.
double qtDevicePixelRatio(char const* core, char const* gui) {
    Loaded coreLib(core), guiLib(gui);
    if (!coreLib.handle || !guiLib.handle)
        return 0.0;
    auto* self = static_cast<void* const*>(dlsym(coreLib.handle, "_ZN16QCoreApplication4selfE"));
    using Ratio = double (*)(void const*);
    auto ratio = reinterpret_cast<Ratio>(dlsym(guiLib.handle, "_ZNK15QGuiApplication16devicePixelRatioEv"));
    if (!self || !*self || !ratio)
        return 0.0;
    return ratio(*self);
}

}  // namespace

HostToolkit hostToolkit() {
    HostToolkit toolkit;
    char const* gdkScale = std::getenv("GDK_SCALE");
    if (gdkScale && gdkScale[0] >= '2' && gdkScale[0] <= '8' && gdkScale[1] == 0 && Loaded("libgtk-3.so.0").handle) {
        toolkit.unit = gdkScale[0] - '0';
        toolkit.name = std::string("GTK 3 (GDK_SCALE=") + gdkScale + ")";
        return toolkit;
    }
    struct Qt {
        char const* name;
        char const* core;
        char const* gui;
    };
    for (Qt const& qt : {Qt{"Qt 6", "libQt6Core.so.6", "libQt6Gui.so.6"}, Qt{"Qt 5", "libQt5Core.so.5", "libQt5Gui.so.5"}}) {
        const double ratio = qtDevicePixelRatio(qt.core, qt.gui);
        if (std::isfinite(ratio) && ratio > 1.0 && ratio <= 8.0) {
            char text[64];
            std::snprintf(text, sizeof text, "%s (device pixel ratio %g)", qt.name, ratio);
            toolkit.unit = ratio;
            toolkit.name = text;
            return toolkit;
        }
    }
    return toolkit;
}

int inHostUnits(int devicePixels, HostToolkit const& toolkit) {
    if (toolkit.unit <= 1.0)
        return devicePixels;
    return int(std::ceil(double(devicePixels) / toolkit.unit - 1e-9));
}

}  // namespace platform
