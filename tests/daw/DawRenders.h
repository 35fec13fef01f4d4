// Renders of generated signals through the built Trellisor.so, once inside a
// headless Ardour session (the ardour-render tool) and once with
// trellisor-render, for a few fixed configurations; for the LV2
// configuration also through the built LV2 bundle in Ardour, with a report
// of what a reopened session shows of the plug-in.
//
// Ardour loads the VST 2 plug-in through the output probe, which records
// what the plug-in wrote to its outputs in every block.
//
// An Ardour render takes tens of seconds, so each configuration is rendered
// once and kept in the build tree together with a stamp of everything that
// went into it (plug-in, tools, input samples, settings); later test
// processes reuse the files while the stamp still matches.
#pragma once

#include "probe/OutputProbe.h"

#include <string>
#include <vector>

namespace daw {

constexpr int kRate = 44100;

// The shared input: silence, then from kToneStart a steady cosine of
// amplitude 0.5 at 10 bins of 256 (1722.65625 Hz), up to 3 s.
constexpr size_t kInputLength = 3 * 44100;
constexpr size_t kToneStart = 30011;
constexpr double kToneHz = 10.0 * 44100.0 / 256.0;
constexpr float kToneAmplitude = 0.5f;

// Where the Regen automation of the "automation" configuration steps from
// 0.0 to 1.0.
constexpr double kRegenStepSeconds = 1.75;

struct Config {
    std::string name;
    std::vector<std::string> set;  // INDEX=VALUE, normalised, for the VST 2 renders
    std::string automation;        // ardour-render --auto, empty for none
    // Also render the LV2 bundle, with these SYMBOL=VALUE in the ports' own
    // values (Type 0-4, FFT Size in samples): the same setting as `set`.
    std::vector<std::string> lv2Set = {};
    bool lv2 = false;
    // SYMBOL=VALUE,... written into the saved LV2 session before its report
    // and export (ardour-render --saved): values a session saved by an
    // earlier version holds.
    std::string lv2Saved = {};
};

// The configurations: "defaults", "tracking" (FFT Size 1.0, Regen 1.0,
// keepfreqs on), "window" (Win Type on), "automation" (Regen 0.0 -> 1.0),
// "lv2" (no default: FreqNudge 0.7, Regen 0.6, Saw, FFT Size 512, Thresh
// 0.95, Win Type on; in both formats), "lv2-saved" (the same, its LV2
// session then holding Type and FFT Size as sessions saved before 1.1.0 hold
// Saw and 512: 0.5 and 0.5).
const std::vector<Config>& configs();
const Config& config(const std::string& name);

struct Stereo {
    int rate = 0;
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
};

// What the output probe (probe/OutputProbe.cpp) kept of one instance that
// Ardour made of the VST 2 plug-in, read from its file.
struct ProbeRecord {
    std::string file;
    bool readable = false;  // a whole record of the probe's
    probe::ProbeCounters counters;
};

struct Render {
    bool ok = false;
    std::string problem;  // why not ok: exit status and the end of the logs
    std::vector<float> input;
    Stereo ardour;
    // Every instance of the VST 2 plug-in in Ardour's processes (scanner,
    // session, export), as the output probe recorded it.
    std::vector<ProbeRecord> probe;
    Stereo renderer;  // empty for configurations with automation
    Stereo ardourLv2;  // the LV2 bundle in Ardour, for configurations with lv2
    // What ardour-render --report wrote after reopening the LV2 session:
    // "latency N" and "control PORT VALUE TOGGLED ENUMERATION INTEGER LABEL".
    std::string lv2Report;
    std::string lv2Session;  // the saved LV2 session file
};

// The renders of a configuration, made now or taken from the build tree.
const Render& render(const Config& config);

// ---------------------------------------------------------------------------
// The stereo variant and the mono effect on a stereo track whose channels
// differ (StereoInput.h), in Ardour, and the mono renders of each channel
// alone that they are held against. One job is one Ardour render of one
// plug-in on one input.

enum class Input { kStereo, kLeft, kRight };  // the stereo track, or one of its channels alone

struct Job {
    std::string name;
    std::string plugin;  // a VST 2 file, or the LV2 bundle
    std::string lv2Uri;  // for the bundle: which of its plug-ins
    bool probe = false;  // the VST 2 plug-in loaded through the output probe
    Input input = Input::kStereo;
};

// "stereo-vst2", "stereo-lv2": the stereo variant on the stereo track;
// "mono-left", "mono-right": the mono VST 2 effect (through the probe) on
// one channel alone, a mono file that feeds both track channels;
// "mono-vst2-on-stereo", "mono-lv2-on-stereo": the mono effect on the stereo
// track.
const std::vector<Job>& jobs();
const Job& job(const std::string& name);

struct JobRender {
    bool ok = false;
    std::string problem;
    Stereo out;
    std::vector<ProbeRecord> probe;  // for jobs through the probe
    // What Ardour showed of the plug-in once inserted (render-session.lua):
    // "NAME; N parameters; in I out O; latency L".
    std::string loaded;
};

// The render of a job, made now or taken from the build tree.
const JobRender& render(const Job& job);

// trellisor-render's render of the mono VST 2 effect on one channel of the
// stereo track alone (kLeft or kRight), with its frames starting `offset`
// samples (0 to 255) later than the renderer's own: the channel delayed by
// `offset`, rendered, and the output advanced by `offset` again, so that it
// lines up with the input. A host that has run the effect on a number of
// samples before the track starts, not a multiple of the frame hop (256 at
// the defaults), hears it on such a grid. Made in this process, kept for it.
struct GridRender {
    bool ok = false;
    std::string problem;
    std::vector<float> samples;  // kInputLength of them
};
const GridRender& monoRenderOnGrid(Input channel, size_t offset);

// ---------------------------------------------------------------------------
// The LV2 plug-ins' factory presets and bypass switch in Ardour: renders of
// one mono input (both channels of the track), chosen by label
// (ardour-render --preset) or switched off as Ardour's bypass button does
// (--disable), each with a report of what a reopened session shows.

// The input: the stereo track's two channels mixed, after its half second of
// silence (which Ardour may hand a plug-in in place of its first 1280
// samples), every sample a multiple of 1/32768 and none -0. ardour-render
// writes the take through sox, which carries a float sample over exactly
// when it is a multiple of 2^-24 within [-1, 1), but -0 as 0 (finer samples
// move by up to 3e-8): these reach the plug-in as they are, so its renders
// are held to the renderer's, and the bypassed export to the input, bit for
// bit.
const std::vector<float>& exactInput();

struct Lv2Job {
    std::string name;
    std::string lv2Uri;
    std::vector<std::string> options;  // ardour-render's --preset LABEL, --disable
};

// "mono-first-preset", "mono-last-preset": the mono effect with the first
// and the last factory preset of the table; "stereo-last-preset": the stereo
// variant with the last; "mono-disabled": the mono effect at its defaults,
// switched off.
const std::vector<Lv2Job>& lv2Jobs();
const Lv2Job& lv2Job(const std::string& name);

struct Lv2Render {
    bool ok = false;
    std::string problem;
    Stereo out;
    // ardour-render --report: "latency N", "control PORT VALUE TOGGLED
    // ENUMERATION INTEGER LABEL", "preset URI LABEL", "last-preset URI LABEL",
    // "state ACTIVE ENABLED".
    std::string report;
    std::string session;  // the saved session file
};

// The render of a job, made now or taken from the build tree.
const Lv2Render& render(const Lv2Job& job);

// trellisor-render's render of exactInput() through the mono VST 2 effect
// with `options` (--preset NAME), on the grid `offset` (0 to the frame hop
// less one) as monoRenderOnGrid puts it. Made in this process, kept for it.
const GridRender& exactRenderOnGrid(const std::vector<std::string>& options, size_t offset);

}  // namespace daw
