// What the editor costs to draw and to keep open, at scale 1 and scale 2,
// on the headless platform (in-memory windows: the drawing itself, without
// a display server's share).
//
//   trellisor_editor_bench [--seconds S]
//
// 1. A full redraw (effEditDraw: the background, the ten views, the three
//    readouts' text) of an editor open at scale 1 and of one open at scale
//    2, measured in alternating rounds in one run, so that both see the same
//    machine; the medians per redraw and their ratio.
// 2. The idle of an editor open at scale 2 for S seconds (default 5), at a
//    host's 30 Hz: once with nothing changing, once with the host moving
//    Regen at every idle (a slider and a readout redrawn each time), and
//    first the same 30 Hz loop with no editor at all. The process's CPU
//    time over those seconds (getrusage) as a share of one core.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessBackend.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"

namespace {

using Clock = std::chrono::steady_clock;

intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// An effect with its editor open at a scale on an in-memory window.
struct OpenEditor {
    explicit OpenEditor(int scale) : effect(new TrellisorEdit(quietHost, trellisor::kMono)) {
        record = effect->getAeffect();
        auto* editor = static_cast<TrellisorEditor*>(effect->editorPointer());
        editor->setScale(scale);
        if (dispatch(effEditOpen, &hostWindow) != 1) {
            std::fprintf(stderr, "editor bench: the editor did not open at scale %d\n", scale);
            std::exit(1);
        }
        dispatch(effEditDraw);
    }
    ~OpenEditor() { dispatch(effEditClose); }
    intptr_t dispatch(int32_t opcode, void* ptr = nullptr) {
        return record->dispatcher(record, opcode, 0, 0, ptr, 0.0f);
    }
    int hostWindow = 0;
    std::unique_ptr<TrellisorEdit> effect;
    AEffect* record = nullptr;
};

// Milliseconds per full redraw over n redraws.
double redrawMs(OpenEditor& editor, int n) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < n; ++i)
        editor.dispatch(effEditDraw);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / n;
}

// The share of one core the process used while idling the editor at 30 Hz
// for the given seconds; with automation, the host sets Regen before every
// idle. Without an editor: the host's 30 Hz loop alone, what waking up
// costs on this machine.
double idleShare(OpenEditor* editor, double seconds, bool automation) {
    const auto period = std::chrono::microseconds(1000000 / 30);
    const double cpuStart = cpuSeconds();
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    int i = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        if (editor && automation)
            editor->record->setParameter(editor->record, kRegen, float(i % 100) / 100.0f);
        if (editor)
            editor->dispatch(effEditIdle);
        ++i;
        next += period;
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (cpuSeconds() - cpuStart) / wall;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: trellisor_editor_bench [--seconds S]\n");
            return 2;
        }
    }
    if (!(seconds > 0.0)) {
        std::fprintf(stderr, "editor bench: --seconds needs a positive number\n");
        return 2;
    }

    platform::HeadlessBackend backend;
    platform::setBackend(&backend);

    {
        OpenEditor one(1), two(2);
        constexpr int kRounds = 15, kPerRound = 40;
        std::vector<double> ms1, ms2;
        redrawMs(one, kPerRound);  // warm: pictures copied into worlds, glyphs rendered
        redrawMs(two, kPerRound);
        for (int round = 0; round < kRounds; ++round) {
            ms1.push_back(redrawMs(one, kPerRound));
            ms2.push_back(redrawMs(two, kPerRound));
        }
        const double m1 = median(ms1), m2 = median(ms2);
        std::printf("full redraw, %d rounds of %d, alternating (median per redraw):\n", kRounds, kPerRound);
        std::printf("  scale 1 (203 x 250): %.3f ms [%.3f-%.3f]\n", m1, *std::min_element(ms1.begin(), ms1.end()),
                    *std::max_element(ms1.begin(), ms1.end()));
        std::printf("  scale 2 (406 x 500): %.3f ms [%.3f-%.3f]\n", m2, *std::min_element(ms2.begin(), ms2.end()),
                    *std::max_element(ms2.begin(), ms2.end()));
        std::printf("  scale 2 / scale 1: %.2f (4 times the pixels)\n", m2 / m1);
    }
    {
        OpenEditor two(2);
        const double loop = idleShare(nullptr, seconds, false);
        const double quiet = idleShare(&two, seconds, false);
        const double moving = idleShare(&two, seconds, true);
        std::printf("idle at scale 2, 30 Hz, %.1f s each (CPU time / wall time):\n", seconds);
        std::printf("  the host's loop alone:     %.3f %% of a core\n", 100.0 * loop);
        std::printf("  nothing changing:          %.3f %% of a core\n", 100.0 * quiet);
        std::printf("  Regen moved at every idle: %.3f %% of a core\n", 100.0 * moving);
    }
    platform::setBackend(nullptr);
    return 0;
}
