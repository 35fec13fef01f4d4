#include "TrellisorEditor.h"

#include "AudioEffect.h"
#include "Diagnostics.h"
#include "EditorScale.h"
#include "HostToolkit.h"

// The rectangle is set once the scale is known (getRect, open).
TrellisorEditor::TrellisorEditor(AudioEffect* effect) : AEffGUIEditor(effect), contents(*this) {}

void TrellisorEditor::setScale(int newScale) {
    scale = validScale(newScale);
    // In the host's units: device pixels, except in a host whose toolkit
    // counts several device pixels a unit (Qtractor's Qt at 192 dpi made a
    // box of twice 406 x 500 around the window).
    const platform::HostToolkit toolkit = platform::hostToolkit();
    const int width = int(contents.getWidth()) * scale, height = int(contents.getHeight()) * scale;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(platform::inHostUnits(height, toolkit));
    rect.right = static_cast<int16_t>(platform::inHostUnits(width, toolkit));
    if (toolkit.unit > 1.0)
        platform::debug("VST 2 editor: the host's %s counts %g device pixels a unit: the size told is %d x %d "
                        "for a window of %d x %d",
                        toolkit.name.c_str(), toolkit.unit, int(rect.right), int(rect.bottom), width, height);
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
