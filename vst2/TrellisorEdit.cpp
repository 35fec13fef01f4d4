#include "TrellisorEdit.h"

#include <new>

#include "TrellisorEditor.h"

TrellisorEdit::TrellisorEdit(audioMasterCallback audioMaster, const trellisor::Variant& variant)
    : Trellisor(audioMaster, variant) {
    // The editor's base registers it as this effect's editor.
    editor = new (std::nothrow) TrellisorEditor(this);
    if (!editor)
        oome = true;
}

TrellisorEdit::~TrellisorEdit() = default;

void TrellisorEdit::setParameter(int32_t index, float value) {
    Trellisor::setParameter(index, value);
    if (editor)
        static_cast<TrellisorEditor*>(editor)->setParameter(index, value);
}

AudioEffect* TrellisorEdit::create(audioMasterCallback audioMaster, const trellisor::Variant& variant) noexcept {
    // Called from the C entry point: nothing may leave as an exception (the
    // stereo variant's second engine is allocated in the constructor).
    try {
        return new (std::nothrow) TrellisorEdit(audioMaster, variant);
    } catch (...) {
        return nullptr;
    }
}
