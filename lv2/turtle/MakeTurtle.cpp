// Writes the bundle's Turtle from the parameter table, the variant table,
// the preset table, the plug-ins' port layout and the project's version:
// manifest.ttl, the plug-ins' file, which describes both plug-ins and their
// one UI, and presets.ttl, the factory presets both plug-ins list.
//   trellisor-lv2-turtle BUNDLE_FOLDER
// Run by the build; the files are never written by hand. The vocabulary's
// URIs come from lv2-dev's headers (lv2/core, port-groups, port-props,
// presets, units, ui, options, urid).
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "DelayedBypass.h"
#include "Lv2Plugin.h"
#include "TrellisorParams.h"
#include "TrellisorPresets.h"

namespace {

using namespace trellisor::lv2;
using trellisor::ParamKind;

// The shortest decimal that reads back as exactly this float, always with a
// point and never an exponent (512.0, 0.98): Turtle reads "1" as an integer
// and "1e-05" as a double, and hosts apply a preset's value only as a
// decimal (lv2file and Qtractor 0.9.31 skip or misread the others).
std::string decimal(float value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::string out(text, end);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

// A port value as Turtle writes it: a list's whole numbers as integers.
std::string portNumber(const trellisor::ParamInfo& p, float value) {
    return p.kind == ParamKind::kEnumeration ? std::to_string(static_cast<int>(value)) : decimal(value);
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

constexpr std::string_view kPresetTurtle = "presets.ttl";

// "lv2:appliesTo <mono>, <stereo>": every preset suits both plug-ins.
std::string appliesToEveryPlugin() {
    std::string out = "lv2:appliesTo ";
    for (const trellisor::Variant* v : trellisor::kVariants)
        out += std::string(v == trellisor::kVariants[0] ? "" : ", ") + "<" + v->lv2Uri + ">";
    return out;
}

std::string manifest() {
    std::ostringstream t;
    t << "@prefix lv2: <" LV2_CORE_PREFIX "> .\n"
      << "@prefix pset: <" LV2_PRESETS_PREFIX "> .\n"
      << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
      << "@prefix ui: <" LV2_UI_PREFIX "> .\n\n";
    // The presets' file is named with each plug-in's own, so that a host
    // that loads a plug-in's data alone finds the values of its presets too.
    for (const trellisor::Variant* v : trellisor::kVariants) {
        t << "<" << v->lv2Uri << ">\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary <" << kDspBinary << "> ;\n"
          << "    rdfs:seeAlso <" << kPluginTurtle << ">, <" << kPresetTurtle << "> .\n\n";
    }
    t << "<" << kUiUri << ">\n"
      << "    a ui:X11UI ;\n"
      << "    ui:binary <" << kUiBinary << "> ;\n"
      << "    rdfs:seeAlso <" << kPluginTurtle << "> .\n";
    for (const trellisor::Preset& preset : trellisor::kPresets) {
        t << "\n<" << trellisor::presetUri(preset) << ">\n"
          << "    a pset:Preset ;\n"
          << "    " << appliesToEveryPlugin() << " ;\n"
          << "    rdfs:seeAlso <" << kPresetTurtle << "> .\n";
    }
    return t.str();
}

// Each preset sets the seven controls, never the enabled port: choosing a
// sound does not switch the effect on or off. Every value is a decimal, a
// list's whole number too (decimal).

std::string presets() {
    std::ostringstream t;
    t << "@prefix lv2: <" LV2_CORE_PREFIX "> .\n"
      << "@prefix pset: <" LV2_PRESETS_PREFIX "> .\n"
      << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    for (const trellisor::Preset& preset : trellisor::kPresets) {
        t << "\n<" << trellisor::presetUri(preset) << ">\n"
          << "    a pset:Preset ;\n"
          << "    " << appliesToEveryPlugin() << " ;\n"
          << "    rdfs:label " << quoted(preset.name) << " ;\n"
          << "    rdfs:comment " << quoted(preset.description) << " ;\n"
          << "    lv2:port";
        for (const auto& p : trellisor::kParams) {
            t << (p.index == 0 ? " [\n" : " , [\n")
              << "        lv2:symbol " << quoted(p.symbol) << " ;\n"
              << "        pset:value " << decimal(preset.ports[p.index]) << "\n"
              << "    ]";
        }
        t << " .\n";
    }
    return t.str();
}

// An audio port of the stereo pair: left or right of its group.
void audioPort(std::ostringstream& t, uint32_t index, bool input, std::string_view symbol, std::string_view name,
               bool right, std::string_view comment, bool optional) {
    t << "    [\n"
      << "        a lv2:" << (input ? "InputPort" : "OutputPort") << ", lv2:AudioPort ;\n"
      << "        lv2:index " << index << " ;\n"
      << "        lv2:symbol " << quoted(symbol) << " ;\n"
      << "        lv2:name " << quoted(name) << " ;\n"
      << "        pg:group <" << (input ? kInputGroupUri : kOutputGroupUri) << "> ;\n"
      << "        lv2:designation pg:" << (right ? "right" : "left") << " ;\n";
    if (optional) t << "        lv2:portProperty lv2:connectionOptional ;\n";
    t << "        rdfs:comment " << quoted(comment) << "\n"
      << "    ] ,\n";
}

void controlPort(std::ostringstream& t, const trellisor::ParamInfo& p) {
    t << "    [\n"
      << "        a lv2:InputPort, lv2:ControlPort ;\n"
      << "        lv2:index " << kFirstControl + p.index << " ;\n"
      << "        lv2:symbol " << quoted(p.symbol) << " ;\n"
      << "        lv2:name " << quoted(p.lv2Name) << " ;\n"
      << "        lv2:default " << portNumber(p, trellisor::lv2Default(p)) << " ;\n"
      << "        lv2:minimum " << portNumber(p, trellisor::lv2Minimum(p)) << " ;\n"
      << "        lv2:maximum " << portNumber(p, trellisor::lv2Maximum(p)) << " ;\n";
    switch (p.kind) {
        case ParamKind::kContinuous: break;
        case ParamKind::kToggle: t << "        lv2:portProperty lv2:toggled ;\n"; break;
        case ParamKind::kEnumeration:
            // Whole numbers, so that hosts which store a list's choice as an
            // integer (MusE rounds it) keep every point.
            t << "        lv2:portProperty lv2:integer, lv2:enumeration ;\n";
            for (size_t i = 0; i < p.points.size(); ++i) {
                t << (i == 0 ? "        lv2:scalePoint " : "            ")
                  << "[ rdfs:label " << quoted(p.points[i].label) << " ; rdf:value "
                  << portNumber(p, p.points[i].portValue) << " ]" << (i + 1 < p.points.size() ? " ,\n" : " ;\n");
            }
            break;
    }
    if (p.lv2Unit == trellisor::Lv2Unit::kFrame) t << "        units:unit units:frame ;\n";
    if (p.causesArtifacts) t << "        lv2:portProperty pprops:causesArtifacts ;\n";
    t << "        rdfs:comment " << quoted(p.description) << "\n"
      << "    ] ,\n";
}

// What the audio ports say, by plug-in: the mono effect hears In 1 alone
// (In 2 is optional), the stereo one needs and rebuilds both.
void audioPorts(std::ostringstream& t, const trellisor::Variant& v) {
    const std::string late = std::to_string(kLatencyFrames) + " samples after ";
    if (v.engines == 1) {
        audioPort(t, kIn1, true, "in_1", "In 1", false, "The input the effect listens to", false);
        audioPort(t, kIn2, true, "in_2", "In 2", true,
                  "The right of the stereo pair, which hosts may connect or leave: the effect rebuilds In 1 only; "
                  "bypassed, Out 2 is In 2 delayed (In 1 when In 2 is left)",
                  true);
        audioPort(t, kOut1, false, "out_1", "Out 1", false, "The rebuilt sound, " + late + "the input", false);
        audioPort(t, kOut2, false, "out_2", "Out 2", true, "The same signal as Out 1", false);
    } else {
        audioPort(t, kIn1, true, "in_1", "In 1", false, "The left input, rebuilt on Out 1", false);
        audioPort(t, kIn2, true, "in_2", "In 2", true, "The right input, rebuilt on Out 2", false);
        audioPort(t, kOut1, false, "out_1", "Out 1", false, "In 1 rebuilt, " + late + "it", false);
        audioPort(t, kOut2, false, "out_2", "Out 2", true, "In 2 rebuilt, " + late + "it", false);
    }
}

void plugin(std::ostringstream& t, const trellisor::Variant& v) {
    t << "<" << v.lv2Uri << ">\n"
      << "    a lv2:SpectralPlugin, doap:Project ;\n"
      << "    ui:ui <" << kUiUri << "> ;\n"
      << "    pg:mainInput <" << kInputGroupUri << "> ;\n"
      << "    pg:mainOutput <" << kOutputGroupUri << "> ;\n"
      << "    doap:name " << quoted(v.name) << " ;\n"
      << "    doap:license <http://opensource.org/licenses/MIT> ;\n"
      << "    doap:maintainer [ foaf:name " << quoted(kMaintainer) << " ] ;\n"
      << "    lv2:minorVersion " << kMinorVersion << " ;\n"
      << "    lv2:microVersion " << kMicroVersion << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
      << "    rdfs:comment \"Spectral resynthesis: cuts the input into FFT frames and rebuilds it with a bank of "
         "wave-table oscillators, one per bin. "
      << (v.engines == 1 ? "" : "Each channel rebuilt on its own, exactly as Trellisor rebuilds it alone. ")
      << "Version " << trellisor::kVersionText << ".\" ;\n"
      << "    lv2:port\n";
    audioPorts(t, v);
    for (const auto& p : trellisor::kParams) controlPort(t, p);
    t << "    [\n"
      << "        a lv2:OutputPort, lv2:ControlPort ;\n"
      << "        lv2:index " << kLatency << " ;\n"
      << "        lv2:symbol \"latency\" ;\n"
      << "        lv2:name \"Latency\" ;\n"
      << "        lv2:designation lv2:latency ;\n"
      << "        lv2:portProperty lv2:reportsLatency, lv2:integer, pprops:notOnGUI ;\n"
      << "        units:unit units:frame ;\n"
      << "        lv2:minimum 0 ;\n"
      << "        lv2:maximum " << kLatencyFrames << " ;\n"
      << "        rdfs:comment \"How late the output is: always " << kLatencyFrames << " samples\"\n"
      << "    ] ,\n"
      << "    [\n"
      << "        a lv2:InputPort, lv2:ControlPort ;\n"
      << "        lv2:index " << kEnabled << " ;\n"
      << "        lv2:symbol \"enabled\" ;\n"
      << "        lv2:name \"Enabled\" ;\n"
      << "        lv2:designation lv2:enabled ;\n"
      << "        lv2:portProperty lv2:toggled, lv2:connectionOptional ;\n"
      << "        lv2:default 1 ;\n"
      << "        lv2:minimum 0 ;\n"
      << "        lv2:maximum 1 ;\n"
      << "        rdfs:comment \"Off: the input as it came, " << kLatencyFrames
      << " samples late like the rebuilt sound, so the track keeps its time; each switch fades over "
      << DelayedBypass::kFadeFrames << " samples\"\n"
      << "    ] .\n";
}

std::string plugins() {
    std::ostringstream t;
    t << "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
      << "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
      << "@prefix lv2: <" LV2_CORE_PREFIX "> .\n"
      << "@prefix pg: <" LV2_PORT_GROUPS_PREFIX "> .\n"
      << "@prefix pprops: <" LV2_PORT_PROPS_PREFIX "> .\n"
      << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
      << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
      << "@prefix opts: <" LV2_OPTIONS_PREFIX "> .\n"
      << "@prefix ui: <" LV2_UI_PREFIX "> .\n"
      << "@prefix units: <" LV2_UNITS_PREFIX "> .\n"
      << "@prefix urid: <" LV2_URID_PREFIX "> .\n\n"
      // The editor: an X11 window in the host's (ui:parent, required), of a
      // fixed size told through ui:resize, idled by the host. Both plug-ins
      // name it.
      << "<" << kUiUri << ">\n"
      << "    a ui:X11UI ;\n"
      << "    lv2:requiredFeature ui:parent ;\n"
      << "    lv2:optionalFeature ui:resize, ui:noUserResize, ui:touch, ui:idleInterface, urid:map, opts:options ;\n"
      << "    lv2:extensionData ui:idleInterface .\n\n"
      // The audio ports: a stereo pair in, a stereo pair out, as hosts wire
      // a stereo track in one step; both plug-ins' ports are in these groups.
      << "<" << kInputGroupUri << ">\n"
      << "    a pg:InputGroup, pg:StereoGroup ;\n"
      << "    lv2:symbol \"in\" ;\n"
      << "    rdfs:label \"Input\" .\n\n"
      << "<" << kOutputGroupUri << ">\n"
      << "    a pg:OutputGroup, pg:StereoGroup ;\n"
      << "    lv2:symbol \"out\" ;\n"
      << "    rdfs:label \"Output\" .\n";
    for (const trellisor::Variant* v : trellisor::kVariants) {
        t << "\n";
        plugin(t, *v);
    }
    return t.str();
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "trellisor-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BUNDLE_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    return write(folder + "manifest.ttl", manifest()) && write(folder + std::string(kPluginTurtle), plugins()) &&
                   write(folder + std::string(kPresetTurtle), presets())
               ? 0
               : 1;
}
