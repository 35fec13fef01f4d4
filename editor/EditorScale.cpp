/*
 * Decides the editor's scale from a user override, a host hint and the X screen's Xft.dpi text.
 * chooseEditorScale is the rule alone: it returns the scale, a one-phrase reason and notes on
 * inputs it could not read. decideEditorScale gathers the real inputs, queries the display only
 * when the first pass leaves 1, and logs the result.
 */
#include "EditorScale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Diagnostics.h"
#include "Window.h"

namespace {

constexpr double kHintForTwo = 1.5;
constexpr double kDpiForTwo = 144.0;

// %g keeps reasons short: 1.5 prints as "1.5" and 144.0 as "144".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A decimal number filling the whole text but for blanks around it.
std::optional<double> parseNumber(const std::string& text) {
    // Blanks are skipped by hand on both sides, so " 96 " gives 96 while "96dpi" leaves end on 'd'
    // and is refused. An all-blank text is refused before strtod, and an infinite result fails the
    // isfinite check.
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (*begin == 0)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

EditorScaleChoice chooseEditorScale(const char* userOverride, std::optional<double> hostHint,
                                    const std::optional<std::string>& xftDpi) {
    EditorScaleChoice choice;
    // Only the exact texts "1" and "2" are taken, so "2.0" gives 1 with a note. Either way the
    // override returns at once, and the hint and dpi are never looked at.
    if (userOverride && *userOverride) {
        if (std::strcmp(userOverride, "1") == 0 || std::strcmp(userOverride, "2") == 0) {
            choice.scale = userOverride[0] - '0';
            choice.reason = std::string("the user's TRELLISOR_SCALE=") + userOverride;
        } else {
            choice.scale = 1;
            choice.reason = "TRELLISOR_SCALE is set but not to 1 or 2";
            choice.notes.push_back(std::string("TRELLISOR_SCALE=\"") + userOverride +
                                   "\" is not 1 or 2: taken as 1");
        }
        return choice;
    }

    std::optional<double> hint;
    if (hostHint) {
        if (std::isfinite(*hostHint) && *hostHint > 0.0 && *hostHint <= 16.0)
            hint = *hostHint;
        else
            choice.notes.push_back(std::isnan(*hostHint)
                                       ? "the host's scale factor is not a number: taken as 1"
                                       : "the host's scale factor " + number(*hostHint) +
                                             " is not a scale: taken as 1");
    }
    std::optional<double> dpi;
    if (xftDpi) {
        dpi = parseNumber(*xftDpi);
        // A number outside 1 to 10000 gets the same note as unparsable text, and dpi is cleared,
        // so the choice below acts as if Xft.dpi were unset.
        if (!dpi || *dpi < 1.0 || *dpi > 10000.0) {
            choice.notes.push_back("Xft.dpi \"" + *xftDpi + "\" is not a resolution: taken as 96");
            dpi.reset();
        }
    }

    // Example: hint 1.0 with Xft.dpi "192" fails this test but passes the next and gives 2, with a
    // reason saying the hint is below 1.5. Hint 2.0 gives 2 whatever the dpi.
    if (hint && *hint >= kHintForTwo) {
        choice.scale = 2;
        choice.reason = "the host's scale factor " + number(*hint);
    } else if (dpi && *dpi >= kDpiForTwo) {
        choice.scale = 2;
        choice.reason = "Xft.dpi " + number(*dpi) + " of the X screen" +
                        (hint ? " (the host's scale factor " + number(*hint) + " is below 1.5)" : "");
    } else {
        choice.scale = 1;
        choice.reason = (hint ? "the host's scale factor " + number(*hint) : std::string("no scale factor from the host")) +
                        (dpi ? " and Xft.dpi " + number(*dpi) : std::string(" and no Xft.dpi"));
    }
    return choice;
}

int decideEditorScale(std::optional<double> hostHint) {
    const char* userOverride = std::getenv("TRELLISOR_SCALE");
    EditorScaleChoice choice = chooseEditorScale(userOverride, hostHint, std::nullopt);
    // The display is asked only when the override and the hint leave the
    // choice open: no override, and no hint that gives 2 by itself.
    if (!(userOverride && *userOverride) && choice.scale == 1) {
        std::string value;
        // On success the choice is rebuilt from scratch, replacing the first pass's notes, so a
        // bad hint is noted once and not twice.
        if (platform::backend().displayResource("Xft.dpi", value))
            choice = chooseEditorScale(userOverride, hostHint, value);
    }
    for (const std::string& note : choice.notes)
        platform::debug("editor scale: %s", note.c_str());
    platform::debug("editor scale %d: %s", choice.scale, choice.reason.c_str());
    return choice.scale;
}
