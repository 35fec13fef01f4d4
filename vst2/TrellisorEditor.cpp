#include "TrellisorEditor.h"

#include "AudioEffect.h"
#include "EditorScale.h"

// The rectangle is set once the scale is known (getRect, open).
TrellisorEditor::TrellisorEditor(AudioEffect* effect) : AEffGUIEditor(effect), contents(*this) {}

void TrellisorEditor::setScale(int newScale) {
    scale = validScale(newScale);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(contents.getHeight() * scale);
    rect.right = static_cast<int16_t>(contents.getWidth() * scale);
}

void TrellisorEditor::decideScale() {
    if (scale == 0)
        setScale(decideEditorScale(std::nullopt));
}

int32_t TrellisorEditor::getRect(ERect** r) {
    decideScale();
    return AEffGUIEditor::getRect(r);
}

TrellisorEditor::~TrellisorEditor() { close(); }

int32_t TrellisorEditor::open(void* ptr) {
    if (frame)
        close();
    AEffGUIEditor::open(ptr);
    decideScale();
    if (!contents.open(ptr, scale))
        return 0;
    frame = contents.getFrame();
    return 1;
}

void TrellisorEditor::close() {
    frame = nullptr;
    contents.close();
}

void TrellisorEditor::setParameter(int32_t index, float value) {
    (void)value;  // the controls take the value the effect holds
    if (contents.setParameter(index))
        postUpdate();
}

void TrellisorEditor::update() { contents.update(); }

float TrellisorEditor::getParameter(long index) {
    return effect ? effect->getParameter(static_cast<int32_t>(index)) : 0.0f;
}

void TrellisorEditor::setParameterAutomated(long index, float value) {
    if (effect)
        effect->setParameterAutomated(static_cast<int32_t>(index), value);
}
