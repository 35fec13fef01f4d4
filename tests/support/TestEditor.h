// A concrete editor as a product would write one, for the tests of the editor
// binding (AEffGUIEditor): a 100 x 80 frame with two recording views side by
// side, built in open and destroyed in close; update() is counted.
#pragma once

#include "AEffGUIEditor.h"
#include "CFrame.h"
#include "RecordingView.h"

class TestEditor : public AEffGUIEditor {
public:
    // The views' rectangles: by default they share the column at x 50.
    explicit TestEditor(AudioEffect* effect, const CRect& leftSize = CRect(0, 0, 50, 80),
                        const CRect& rightSize = CRect(50, 0, 100, 80))
        : AEffGUIEditor(effect), leftSize(leftSize), rightSize(rightSize) {
        rect = ERect{0, 0, 80, 100};
    }
    ~TestEditor() override { close(); }

    int32_t open(void* ptr) override {
        AEffGUIEditor::open(ptr);
        frame = new CFrame(CRect(0, 0, 100, 80), ptr, this);
        left = new RecordingView(leftSize, nullptr, "left", nullptr, kRedCColor);
        right = new RecordingView(rightSize, nullptr, "right", nullptr, kBlueCColor);
        frame->addView(left);
        frame->addView(right);
        return 1;
    }
    void close() override {
        if (frame) {
            frame->removeView(left, false);
            frame->removeView(right, false);
        }
        delete left;
        delete right;
        left = right = nullptr;
        delete frame;
        frame = nullptr;
    }
    void update() override { updates++; }

    CRect leftSize, rightSize;
    RecordingView* left = nullptr;
    RecordingView* right = nullptr;
    int updates = 0;
};
