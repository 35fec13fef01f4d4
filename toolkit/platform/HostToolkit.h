// The host's own GUI toolkit, as far as a plug-in's window must know it.
//
// An editor's window is an X11 child of the host's window, in device
// pixels. Some hosts count the sizes they read from a plug-in (the size an
// LV2 UI asks through ui:resize, the rectangle of effEditGetRect, the
// window's own size when they embed it) in their toolkit's units, each
// several device pixels on a HiDPI screen, and so make a box too large
// around an editor that already draws at 2x. Measured under Xvfb at 192
// dpi: jalv.gtk3 with GDK_SCALE=2 (GTK 3: 2 device pixels a unit) and
// Qtractor 0.9.31 (Qt 6, whose device pixel ratio followed Xft.dpi to 2).
// Ardour 7.3 (GTK 2) counts device pixels.
//
// User-interface thread; reads the process, never the display.
#pragma once

#include <string>

namespace platform {

struct HostToolkit {
    double unit = 1.0;   // device pixels per unit of the host's sizes, >= 1
    std::string name;    // "GTK 3 (GDK_SCALE=2)", "Qt 6 (device pixel ratio 2)", or empty
};

// The toolkit loaded in this process that scales its sizes, and by how
// much: GTK 3 with GDK_SCALE a whole number from 2 to 8, or a Qt 6 or Qt 5
// application whose device pixel ratio is above 1 (up to 8). Otherwise a
// unit of 1 and no name. Touches nothing that is not already loaded.
HostToolkit hostToolkit();

// A size in device pixels as the host counts it: divided by the unit,
// rounded up, so that the host's box is never smaller than the window.
int inHostUnits(int devicePixels, HostToolkit const& toolkit);

}  // namespace platform
