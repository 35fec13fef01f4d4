// The scale the editor opens at, 1 or 2 (device pixels per logical pixel;
// see CGeometry.h), decided the same way in every format:
//
//   1. the user's choice, TRELLISOR_SCALE=1 or 2, wins;
//   2. otherwise 2 when the host's hint (LV2's ui:scaleFactor) is 1.5 or
//      more, or when the X screen's Xft.dpi is 144 or more: some hosts pass
//      a hint of 1.0 on a 192-dpi screen, so a hint below 1.5 does not
//      overrule the screen;
//   3. otherwise 1.
//
// A value that cannot be read (TRELLISOR_SCALE other than 1 or 2, a hint
// that is not a positive number up to 16, an Xft.dpi that is not a number
// from 1 to 10000) counts as 1 and is told on the debug channel; it is
// never an error. An empty TRELLISOR_SCALE counts as unset.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct EditorScaleChoice {
    int scale = 1;
    std::string reason;               // where the choice came from, one phrase
    std::vector<std::string> notes;   // values that could not be read
};

// The rule itself, over what it is given: the override's text (null:
// unset), the host's hint (none; NaN stands for a hint of the wrong type)
// and the text of the Xft.dpi resource (none: not set).
EditorScaleChoice chooseEditorScale(const char* userOverride, std::optional<double> hostHint,
                                    const std::optional<std::string>& xftDpi);

// The rule over what this process has: TRELLISOR_SCALE from the
// environment, the host's hint, and Xft.dpi from the display (the
// platform's backend; read only when neither the override nor the hint
// decides). The choice, its reason and any unreadable value go to the debug
// channel. User-interface thread: it may open a short-lived connection to
// the display, so never from a constructor a host's scanner runs.
int decideEditorScale(std::optional<double> hostHint);
