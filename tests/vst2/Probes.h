// Small effect and editor classes that let the host-binding tests drive the
// record exactly as a host does, with the shared recording host (FakeHost.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "AEffEditor.h"
#include "AudioEffectX.h"
#include "FakeHost.h"

// Records the key codes and arguments it receives and answers fixed values.
class RecordingEditor : public AEffEditor {
public:
    explicit RecordingEditor(AudioEffect* effect, bool* destroyed = nullptr)
        : AEffEditor(effect), destroyed(destroyed) {}
    ~RecordingEditor() override {
        if (destroyed) *destroyed = true;
    }

    int32_t getRect(ERect** rect) override {
        *rect = &rectangle;
        return 1;
    }
    int32_t open(void* ptr) override {
        openedWith = ptr;
        return 1;
    }
    void close() override { ++closeCount; }
    void idle() override { ++idleCount; }
    int32_t mouse(int32_t x, int32_t y) override {
        mouseX = x;
        mouseY = y;
        return 7;
    }
    int32_t key(int32_t keyCode) override {
        lastKey = keyCode;
        return 9;
    }
    int32_t onKeyDown(VstKeyCode& keyCode) override {
        lastDown = keyCode;
        return keyAnswer;
    }
    int32_t onKeyUp(VstKeyCode& keyCode) override {
        lastUp = keyCode;
        return keyAnswer;
    }
    int32_t setKnobMode(int val) override {
        knobMode = val;
        return 1;
    }

    ERect rectangle{0, 0, 300, 400};
    void* openedWith = nullptr;
    int closeCount = 0;
    int idleCount = 0;
    int32_t mouseX = 0, mouseY = 0, lastKey = 0;
    VstKeyCode lastDown{-1, 0xEE, 0xEE};
    VstKeyCode lastUp{-1, 0xEE, 0xEE};
    int knobMode = -1;
    int32_t keyAnswer = 11;   // what the editor answers to keys: -1 is "not used"

private:
    bool* destroyed;
};

// The smallest concrete effect: the base behaviour plus probes.
class ProbeEffect : public AudioEffectX {
public:
    ProbeEffect(audioMasterCallback host, int32_t programs = 1, int32_t params = 4,
                bool* destroyed = nullptr)
        : AudioEffectX(host, programs, params), destroyed(destroyed) {}
    ~ProbeEffect() override {
        if (destroyed) *destroyed = true;
    }

    void process(float** inputs, float** outputs, int32_t frames) override {
        lastProcess = {inputs, outputs, frames};
    }
    void processReplacing(float** inputs, float** outputs, int32_t frames) override {
        lastReplacing = {inputs, outputs, frames};
    }
    void setParameter(int32_t index, float value) override {
        if (index >= 0 && index < 4) params[index] = value;
    }
    float getParameter(int32_t index) override {
        return index >= 0 && index < 4 ? params[index] : -1.0f;
    }
    float getVu() override { return vu; }

    void installEditor(AEffEditor* e) { editor = e; }
    int32_t currentProgram() const { return curProgram; }

    struct ProcessArgs {
        float** inputs = nullptr;
        float** outputs = nullptr;
        int32_t frames = 0;
    };
    ProcessArgs lastProcess, lastReplacing;
    float params[4] = {};
    float vu = 0.0f;

private:
    bool* destroyed;
};

// Reads a field of the record through a byte pointer at an ABI offset.
template <typename T>
T readAt(const AEffect* effect, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(effect) + offset, sizeof(T));
    return value;
}
