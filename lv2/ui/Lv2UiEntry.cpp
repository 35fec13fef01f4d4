// The UI module's one export, lv2ui_descriptor, and the descriptor's
// functions: each recovers the UI from its handle and forwards to one member
// function; nothing thrown inside reaches the host, and a null handle does
// nothing.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "Diagnostics.h"
#include "Lv2Plugin.h"
#include "TrellisorLv2Ui.h"

namespace {

using trellisor::lv2::TrellisorLv2Ui;

// The handle given to the host is the TrellisorLv2Ui pointer itself, so the cast back needs no
// lookup.
TrellisorLv2Ui* self(LV2UI_Handle handle) { return static_cast<TrellisorLv2Ui*>(handle); }

// Looks a feature up by URI in the host's null-terminated list and returns its data. A null list
// or an entry with a null URI is passed over, and only the first match counts. offered tells a
// feature given with null data from one not given at all.
const void* feature(const LV2_Feature* const* features, const char* uri, bool& offered) {
    offered = false;
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0) {
            offered = true;
            return (*f)->data;
        }
    }
    return nullptr;
}

// Every failure returns a null handle, so the host gets no UI rather than a half-built one.
LV2UI_Handle instantiate(const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* /*bundlePath*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) noexcept {
    try {
        if (descriptor == nullptr || widget == nullptr) return nullptr;
        // The one editor serves every plug-in of the bundle: they have the
        // same control ports.
        if (trellisor::lv2::pluginOf(pluginUri) == nullptr) {
            platform::report("the LV2 editor is for %s and %s, not for %s", trellisor::kMono.lv2Uri,
                             trellisor::kStereo.lv2Uri, pluginUri != nullptr ? pluginUri : "(no plug-in)");
            return nullptr;
        }
        bool hasParent = false, hasTouch = false, hasResize = false;
        // The parent feature's data is the host's window, and the editor's window opens inside it;
        // without it nothing is built.
        void* parent = const_cast<void*>(feature(features, LV2_UI__parent, hasParent));
        if (!hasParent || parent == nullptr) {
            platform::report("the LV2 host offers the editor no parent window (%s): the editor cannot open",
                             LV2_UI__parent);
            return nullptr;
        }
        TrellisorLv2Ui::Host host;
        host.write = write;
        host.controller = controller;
        // touch and resize stay null when not offered, and the UI checks them before each use.
        host.touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch, hasTouch));
        host.resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize, hasResize));
        bool hasMap = false, hasOptions = false;
        auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map, hasMap));
        auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options, hasOptions));
        // The host's ui:scaleFactor (a float); one of another type is kept
        // as NaN, which the scale rule counts as 1 and tells.
        std::string scale = "none";
        // Reading the scale factor needs both urid:map, to turn the option's URI and the float
        // type into URIDs, and the options list. Lacking either, scaleFactor stays unset and the
        // log says none.
        if (map != nullptr && map->map != nullptr && options != nullptr) {
            const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
            const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
            // The options array ends at an entry whose key is 0.
            for (const LV2_Options_Option* o = options; o->key != 0; ++o)
                if (o->key == key) {
                    // The value is copied only from a float of exactly float size. A 1.5 float
                    // option gives scaleFactor 1.5; a double-typed one gives NaN.
                    const bool isFloat = o->type == floatType && o->size == sizeof(float) && o->value != nullptr;
                    float value = 0.0f;
                    if (isFloat) std::memcpy(&value, o->value, sizeof value);
                    host.scaleFactor = isFloat ? double(value) : std::nan("");
                    scale = isFloat ? std::to_string(value) : "of another type";
                    break;
                }
        }
        // What the host offered, for whoever meets a host that behaves
        // differently.
        platform::debug("LV2 editor: the host offers touch %s, resize %s, urid:map %s, options %s, scale factor %s",
                        hasTouch ? "yes" : "no", hasResize ? "yes" : "no", hasMap ? "yes" : "no",
                        hasOptions ? "yes" : "no", scale.c_str());
        // With nothrow new, a failed allocation returns null to the host instead of throwing.
        auto* ui = new (std::nothrow) TrellisorLv2Ui(host);
        if (ui == nullptr) return nullptr;
        // A window that opened but has no native id is refused too, since the host would have
        // nothing to embed. The delete runs the destructor, which closes the panel.
        if (!ui->open(parent) || ui->widget() == 0) {
            delete ui;
            return nullptr;
        }
        *widget = reinterpret_cast<LV2UI_Widget>(ui->widget());
        return ui;
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) noexcept {
    try {
        // Deleting a null pointer does nothing, so a null handle needs no check here.
        delete self(handle);
    } catch (...) {
    }
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept {
    try {
        if (handle != nullptr) self(handle)->portEvent(port, size, format, buffer);
    } catch (...) {
    }
}

int idle(LV2UI_Handle handle) noexcept {
    try {
        // With no handle, 1 tells the host there is no UI. An exception returns 0, so the host
        // goes on calling.
        return handle != nullptr ? self(handle)->hostCallsIdle() : 1;
    } catch (...) {
        return 0;
    }
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

// Only the idle interface is offered; any other extension, or a null URI, gets null.
const void* extensionData(const char* uri) noexcept {
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0) {
        platform::debug("LV2 editor: the host asks for the idle interface");
        return &kIdleInterface;
    }
    return nullptr;
}

// cleanup and portEvent cast the handle back through self, so they rely on it having come from
// instantiate.
const LV2UI_Descriptor kDescriptor = {trellisor::lv2::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

// Only index 0 names a UI; the host stops asking at the first null.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
