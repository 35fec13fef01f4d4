/*
 * Adapts the host's editor opcodes to the view toolkit: each AEffEditor call is forwarded to the
 * frame or to the frame's driver, and the frame's requests as its owner are answered through the
 * effect. The constructor links editor and effect. open stores the host's window. idle, update and
 * postUpdate go through the driver's update flag. Edits and own-window requests reach the host
 * only when the effect has the extended interface, found by a runtime cast.
 */
#include "AEffGUIEditor.h"

#include <cstring>

#include "AudioEffectX.h"
#include "CDrawContext.h"
#include "CFrame.h"

int AEffGUIEditor::knobMode = 0;

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    frame = nullptr;
    if (effect) {
        // Once registered, the effect's dispatcher routes the editor opcodes here, and the
        // effect's destructor deletes this editor.
        effect->setEditor(this);
        effect->getAeffect()->flags |= effFlagsHasEditor;
    }
    systemWindow = nullptr;
}

AEffGUIEditor::~AEffGUIEditor() = default;

int32_t AEffGUIEditor::getRect(ERect** r) {
    *r = &rect;
    return 1;
}

int32_t AEffGUIEditor::open(void* ptr) {
    // Raising the update flag before the window is stored makes the first idle pass after opening
    // call update.
    postUpdate();
    systemWindow = ptr;
    return 0;
}

void AEffGUIEditor::idle() { driver.runIdle(); }

void AEffGUIEditor::draw(ERect* r) {
    (void)r;
    if (frame) frame->draw(static_cast<CView*>(nullptr));
}

int32_t AEffGUIEditor::mouse(int32_t x, int32_t y) {
    if (frame) {
        // A draw context on the frame's own system window lives only for this call.
        CDrawContext context(frame, frame->getSystemWindow(), frame->getSystemWindow());
        CPoint where(x, y);
        frame->mouse(&context, where);
    }
    // Returns 1 whether or not a frame exists.
    return 1;
}

namespace {
CKeyCode toolkitKey(const VstKeyCode& key) { return CKeyCode{key.character, key.virt, key.modifier}; }
}  // namespace

int32_t AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
    // Without a frame the answer is -1, the same as the base editor's answer for a key it does not
    // take.
    if (!frame) return -1;
    CKeyCode key = toolkitKey(keyCode);
    return int32_t(frame->onKeyDown(key));
}

int32_t AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) {
    if (!frame) return -1;
    CKeyCode key = toolkitKey(keyCode);
    return int32_t(frame->onKeyUp(key));
}

bool AEffGUIEditor::onWheel(float distance) {
    return frame ? frame->onWheel(nullptr, CPoint(0, 0), distance) : false;
}

int32_t AEffGUIEditor::setKnobMode(int val) {
    knobMode = val;
    return 1;
}

void AEffGUIEditor::setParameter(int32_t index, float value) {
    (void)index;
    (void)value;
    postUpdate();
}

void AEffGUIEditor::hostIdle() {
    if (effect) effect->masterIdle();
}

// ---- the frame's owner ---------------------------------------------------

namespace {
AudioEffectX* extended(AudioEffect* effect) { return dynamic_cast<AudioEffectX*>(effect); }
}  // namespace

void AEffGUIEditor::beginEdit(long index) {
    if (AudioEffectX* e = extended(effect)) e->beginEdit(int32_t(index));
}

void AEffGUIEditor::endEdit(long index) {
    if (AudioEffectX* e = extended(effect)) e->endEdit(int32_t(index));
}

void* AEffGUIEditor::openWindow(CWindowRecord& record) {
    AudioEffectX* e = extended(effect);
    if (!e) return nullptr;
    // Resetting the whole record leaves parent, the handles and future zero before the fields are
    // copied.
    ownWindow = VstWindow{};
    std::memcpy(ownWindow.title, record.title, sizeof ownWindow.title);
    // The copy takes the full title array, so the last byte is forced to 0 to keep the title
    // terminated even when it fills all 128 bytes.
    ownWindow.title[sizeof ownWindow.title - 1] = 0;
    ownWindow.xPos = record.xPos;
    ownWindow.yPos = record.yPos;
    ownWindow.width = record.width;
    ownWindow.height = record.height;
    ownWindow.style = record.style;
    return e->openWindow(&ownWindow);
}

void AEffGUIEditor::closeWindow(CWindowRecord& record) {
    (void)record;  // the host knows the window by the record it was handed
    // Passes the address of the stored record, the same one handed to the host when the window was
    // opened.
    if (AudioEffectX* e = extended(effect)) e->closeWindow(&ownWindow);
}

bool AEffGUIEditor::sizeWindow(long width, long height) {
    AudioEffectX* e = extended(effect);
    if (!e) return false;
    char what[] = "sizeWindow";
    // The host is asked first; an answer of 0 or less returns false without sending the size
    // request.
    if (e->canHostDo(what) <= 0) return false;
    return e->sizeWindow(int32_t(width), int32_t(height));
}
