#include "PresetGallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "DemoSignal.h"
#include "EngineChannels.h"

namespace gallery {

namespace {

constexpr int kBlock = 512;
constexpr int kLatency = EngineCore::kLatency;

// The point a list parameter's normalised value selects, by its label.
std::string_view pointLabel(TrellisorParam index, float value) {
    const trellisor::ParamInfo& p = trellisor::kParams[index];
    return p.points[trellisor::pointIndexOf(p, value)].label;
}

std::string percent(float value) { return std::to_string(std::lround(value * 100.0f)) + " %"; }

}  // namespace

std::vector<float> renderThrough(const trellisor::Preset& preset, const std::vector<float>& input) {
    // Heap-held: the engine's buffers are too large for a stack.
    auto engine = std::make_unique<EngineChannels>(1);
    engine->setSampleRate(static_cast<float>(DemoSignal::kSampleRate));
    for (int i = 0; i < kNumRealParams; ++i) engine->setParameter(i, trellisor::presetValue(preset, i));

    // The input and then the engine's delay in silence, which brings its
    // last samples out; the first kLatency samples out are that delay.
    std::vector<float> in(input.size() + kLatency, 0.0f), out(in.size(), 0.0f);
    std::copy(input.begin(), input.end(), in.begin());
    for (size_t at = 0; at < in.size(); at += kBlock) {
        const auto n = static_cast<int32_t>(std::min<size_t>(kBlock, in.size() - at));
        engine->processReplacing(in.data() + at, nullptr, out.data() + at, nullptr, n);
    }
    return std::vector<float>(out.begin() + kLatency, out.end());
}

std::string titleOf(const trellisor::Preset& preset) {
    auto value = [&](TrellisorParam index) { return trellisor::presetValue(preset, index); };
    std::string title = std::string(preset.name) + ": " + std::string(pointLabel(kType, value(kType))) + ", " +
                        std::string(pointLabel(kFftSize, value(kFftSize))) + ", ";
    title += value(kKeepFreqs) > 0.0f ? "tracking" : "fixed bins";
    title += ", regen " + percent(value(kRegen)) + ", thresh " + percent(value(kThresh)) + ", ";
    // The nudge as the editor's readout shows it.
    const float nudge = value(kFreqNudge) - 0.5f;
    if (nudge == 0.0f) {
        title += "no nudge";
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "nudge %+.2f", static_cast<double>(nudge));
        title += text;
    }
    title += value(kWinType) > 0.0f ? ", window on" : ", window off";
    return title;
}

Image pictureOf(const trellisor::Preset& preset) {
    static const AudioData demo = DemoSignal::make();
    const std::vector<float> output = renderThrough(preset, demo.channels.front());
    return Spectrogram::draw({{titleOf(preset), &output}}, DemoSignal::kSampleRate, kPlot);
}

std::string readmeTable() {
    std::string table = "| preset | what it does, and what it suits | the demo signal through it |\n|---|---|---|\n";
    for (const trellisor::Preset& preset : trellisor::kPresets) {
        const std::string name(preset.name);
        table += "| **" + name + "** | " + std::string(preset.description) + " | ![" + name + "](docs/presets/" +
                 name + ".png) |\n";
    }
    return table;
}

std::string withReadmeTable(const std::string& readme) {
    const std::string start = std::string(kTableStart) + "\n", end = std::string(kTableEnd) + "\n";
    const size_t from = readme.find(start);
    if (from == std::string::npos || readme.find(start, from + 1) != std::string::npos)
        throw std::runtime_error("the README must hold the line \"" + std::string(kTableStart) + "\" once");
    const size_t to = readme.find(end, from + start.size());
    if (to == std::string::npos || readme.find(end, to + 1) != std::string::npos)
        throw std::runtime_error("the README must hold the line \"" + std::string(kTableEnd) + "\" once, after \"" +
                                 std::string(kTableStart) + "\"");
    return readme.substr(0, from + start.size()) + readmeTable() + readme.substr(to);
}

}  // namespace gallery
