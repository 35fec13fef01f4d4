// The built bundle read back as hosts read it, through the lilv library,
// with LV2_PATH naming the build's bundle folder alone, for each of its two
// plug-ins (the mono effect and the stereo one): identity, version, the UI,
// the stereo port groups, and every control port as hosts show and store it
// (names, ranges, lists of whole numbers, units), pinned as released; the
// bypass port; the factory presets, each with the preset table's values.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Lv2Plugin.h"
#include "TrellisorParams.h"
#include "TrellisorPresets.h"

namespace {

using namespace trellisor::lv2;

class Lv2Bundle : public testing::TestWithParam<const trellisor::Variant*> {
protected:
    static void SetUpTestSuite() {
        setenv("LV2_PATH", TRELLISOR_LV2_FOLDER, 1);
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
    }
    static void TearDownTestSuite() {
        lilv_world_free(world_);
        world_ = nullptr;
    }
    void SetUp() override {
        LilvNode* uri = lilv_new_uri(world_, GetParam()->lv2Uri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin_, nullptr) << GetParam()->lv2Uri << " is not in " << TRELLISOR_LV2_FOLDER;
    }
    // A node the test owns, freed at its end.
    const LilvNode* node(const char* uri) {
        nodes_.push_back(lilv_new_uri(world_, uri));
        return nodes_.back();
    }
    void TearDown() override {
        for (LilvNode* n : nodes_) lilv_node_free(n);
    }
    const LilvPort* port(uint32_t index) { return lilv_plugin_get_port_by_index(plugin_, index); }
    std::string symbol(uint32_t index) { return lilv_node_as_string(lilv_port_get_symbol(plugin_, port(index))); }
    std::string name(uint32_t index) {
        LilvNode* n = lilv_port_get_name(plugin_, port(index));
        std::string s = n != nullptr ? lilv_node_as_string(n) : "";
        lilv_node_free(n);
        return s;
    }
    bool has(uint32_t index, const char* property) {
        return lilv_port_has_property(plugin_, port(index), node(property));
    }
    bool is(uint32_t index, const char* cls) { return lilv_port_is_a(plugin_, port(index), node(cls)); }
    // The one URI a port holds for a predicate ("" for none, "several").
    std::string portUri(uint32_t index, const char* predicate) {
        LilvNodes* values = lilv_port_get_value(plugin_, port(index), node(predicate));
        std::string uri = values == nullptr ? "" : lilv_nodes_size(values) != 1 ? "several"
                                                   : lilv_node_as_string(lilv_nodes_get_first(values));
        lilv_nodes_free(values);
        return uri;
    }
    // Every object of a subject's predicate, as text, sorted.
    std::vector<std::string> objects(const char* subject, const char* predicate) {
        std::vector<std::string> found;
        LilvNodes* values = lilv_world_find_nodes(world_, node(subject), node(predicate), nullptr);
        LILV_FOREACH(nodes, i, values) found.push_back(lilv_node_as_string(lilv_nodes_get(values, i)));
        lilv_nodes_free(values);
        std::sort(found.begin(), found.end());
        return found;
    }

    static LilvWorld* world_;
    const LilvPlugin* plugin_ = nullptr;
    std::vector<LilvNode*> nodes_;
};

LilvWorld* Lv2Bundle::world_ = nullptr;

TEST_P(Lv2Bundle, IsTheBuildsAndNamesItself) {
    const std::string bundle = lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin_));
    EXPECT_EQ(bundle, "file://" TRELLISOR_LV2_BUNDLE "/");
    LilvNode* n = lilv_plugin_get_name(plugin_);
    EXPECT_EQ(std::string(lilv_node_as_string(n)), GetParam() == &trellisor::kMono ? "Trellisor" : "Trellisor Stereo");
    lilv_node_free(n);
    LilvNode* author = lilv_plugin_get_author_name(plugin_);
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(std::string(lilv_node_as_string(author)), kMaintainer);
    lilv_node_free(author);
    LilvNodes* license = lilv_plugin_get_value(plugin_, node("http://usefulinc.com/ns/doap#license"));
    ASSERT_NE(license, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(license)), "http://opensource.org/licenses/MIT");
    lilv_nodes_free(license);
    EXPECT_EQ(lilv_nodes_size(lilv_plugin_get_required_features(plugin_)), 0u);
}

TEST_P(Lv2Bundle, VersionIsTheProjectsFoldedIntoAnEvenMinor) {
    LilvNodes* minor = lilv_plugin_get_value(plugin_, node(LV2_CORE__minorVersion));
    LilvNodes* micro = lilv_plugin_get_value(plugin_, node(LV2_CORE__microVersion));
    ASSERT_NE(minor, nullptr);
    ASSERT_NE(micro, nullptr);
    const int minorValue = lilv_node_as_int(lilv_nodes_get_first(minor));
    EXPECT_EQ(minorValue, 65536 * trellisor::kVersionMajor + 256 * trellisor::kVersionMinor +
                              2 * trellisor::kVersionPatch);
    EXPECT_EQ(minorValue % 2, 0) << "an odd minor version reads as a development build";
    EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(micro)), 0);
    lilv_nodes_free(minor);
    lilv_nodes_free(micro);
}

TEST_P(Lv2Bundle, AudioPortsInTheirOrder) {
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin_), kNumPorts);
    const struct {
        uint32_t index;
        const char* symbol;
        bool input;
    } audio[] = {{kIn1, "in_1", true}, {kIn2, "in_2", true}, {kOut1, "out_1", false}, {kOut2, "out_2", false}};
    for (const auto& a : audio) {
        SCOPED_TRACE(a.symbol);
        EXPECT_EQ(symbol(a.index), a.symbol);
        EXPECT_TRUE(is(a.index, LV2_CORE__AudioPort));
        EXPECT_TRUE(is(a.index, a.input ? LV2_CORE__InputPort : LV2_CORE__OutputPort));
        // The mono effect never hears in_2, so a host may leave it; the
        // stereo one needs it.
        EXPECT_EQ(has(a.index, LV2_CORE__connectionOptional), a.index == kIn2 && GetParam()->engines == 1);
    }
}

// One UI for both plug-ins: the editor in the bundle's UI module.
TEST_P(Lv2Bundle, NamesTheOneEditor) {
    LilvUIs* uis = lilv_plugin_get_uis(plugin_);
    ASSERT_NE(uis, nullptr);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), kUiUri);
    EXPECT_TRUE(lilv_ui_is_a(ui, node("http://lv2plug.in/ns/extensions/ui#X11UI")));
    EXPECT_EQ(std::string(lilv_node_as_uri(lilv_ui_get_binary_uri(ui))),
              "file://" TRELLISOR_LV2_BUNDLE "/" + std::string(kUiBinary));
    lilv_uis_free(uis);
}

// The audio ports are a stereo pair in and a stereo pair out, as hosts wire
// a stereo track in one step: the groups, their types and symbols, the
// plug-in's main groups, and left and right on each port.
TEST_P(Lv2Bundle, AudioPortsAreAStereoPairInAndOut) {
    const std::string rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
    // Asked of the plug-in first: lilv reads a plug-in's file when its data
    // is first asked for, and the groups are described there.
    for (const auto& [predicate, group] : {std::pair{LV2_PORT_GROUPS__mainInput, kInputGroupUri},
                                           std::pair{LV2_PORT_GROUPS__mainOutput, kOutputGroupUri}}) {
        LilvNodes* main = lilv_plugin_get_value(plugin_, node(predicate));
        ASSERT_NE(main, nullptr) << predicate;
        EXPECT_EQ(lilv_nodes_size(main), 1u);
        EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(main)), group);
        lilv_nodes_free(main);
    }
    const struct {
        const char* uri;
        const char* type;
        const char* symbol;
    } groups[] = {{kInputGroupUri, LV2_PORT_GROUPS__InputGroup, "in"},
                  {kOutputGroupUri, LV2_PORT_GROUPS__OutputGroup, "out"}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.uri);
        const std::vector<std::string> types = objects(g.uri, rdfType.c_str());
        EXPECT_NE(std::find(types.begin(), types.end(), g.type), types.end());
        EXPECT_NE(std::find(types.begin(), types.end(), LV2_PORT_GROUPS__StereoGroup), types.end());
        EXPECT_EQ(objects(g.uri, LV2_CORE__symbol), std::vector<std::string>{g.symbol});
    }
    const struct {
        uint32_t index;
        const char* group;
        const char* side;
    } ports[] = {{kIn1, kInputGroupUri, LV2_PORT_GROUPS__left},
                 {kIn2, kInputGroupUri, LV2_PORT_GROUPS__right},
                 {kOut1, kOutputGroupUri, LV2_PORT_GROUPS__left},
                 {kOut2, kOutputGroupUri, LV2_PORT_GROUPS__right}};
    for (const auto& p : ports) {
        SCOPED_TRACE(symbol(p.index));
        EXPECT_EQ(portUri(p.index, LV2_PORT_GROUPS__group), p.group);
        EXPECT_EQ(portUri(p.index, LV2_CORE__designation), p.side);
    }
    for (uint32_t index = kFirstControl; index < kNumPorts; ++index)
        EXPECT_EQ(portUri(index, LV2_PORT_GROUPS__group), "") << symbol(index) << " is no audio port";
}

// What hosts show and store for each control port, as released: hosts
// keep settings by symbol, show the name, offer a list's points by label
// and store the value (MusE rounds a list's value to a whole number).
TEST_P(Lv2Bundle, ControlPortsAreWhatHostsShowAndStore) {
    struct Expected {
        const char* symbol;
        const char* name;
        float defaultValue, minimum, maximum;
        bool toggled, integerList;
        const char* unit;
        std::vector<std::pair<float, std::string>> points;
    };
    const Expected expected[kNumRealParams] = {
        {"freq_nudge", "Freq Nudge", 0.5f, 0.0f, 1.0f, false, false, nullptr, {}},
        {"regen", "Regen", 0.25f, 0.0f, 1.0f, false, false, nullptr, {}},
        {"type", "Wave", 0.0f, 0.0f, 4.0f, false, true, nullptr,
         {{0.0f, "Sine"}, {1.0f, "Tri"}, {2.0f, "Saw"}, {3.0f, "Square"}, {4.0f, "Mixed"}}},
        {"keep_freqs", "Keep Freqs", 0.0f, 0.0f, 1.0f, true, false, nullptr, {}},
        {"fft_size", "FFT Size", 256.0f, 256.0f, 1024.0f, false, true, LV2_UNITS__frame,
         {{256.0f, "256"}, {512.0f, "512"}, {1024.0f, "1024"}}},
        {"thresh", "Thresh", 0.85f, 0.0f, 1.0f, false, false, nullptr, {}},
        {"win_type", "Window", 0.0f, 0.0f, 1.0f, true, false, nullptr, {}},
    };
    for (int i = 0; i < kNumRealParams; ++i) {
        const Expected& e = expected[i];
        const uint32_t index = kFirstControl + i;
        SCOPED_TRACE(e.symbol);
        EXPECT_EQ(symbol(index), e.symbol);
        EXPECT_EQ(name(index), e.name);
        EXPECT_TRUE(is(index, LV2_CORE__ControlPort));
        EXPECT_TRUE(is(index, LV2_CORE__InputPort));
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin_, port(index), &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        EXPECT_EQ(lilv_node_as_float(def), e.defaultValue) << "the default must read back as the exact float";
        EXPECT_EQ(lilv_node_as_float(min), e.minimum);
        EXPECT_EQ(lilv_node_as_float(max), e.maximum);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        EXPECT_EQ(has(index, LV2_CORE__toggled), e.toggled);
        EXPECT_EQ(has(index, LV2_CORE__enumeration), e.integerList);
        EXPECT_EQ(has(index, LV2_CORE__integer), e.integerList);
        EXPECT_EQ(has(index, LV2_PORT_PROPS__causesArtifacts), std::string(e.symbol) == "fft_size");
        EXPECT_EQ(portUri(index, LV2_UNITS__unit), e.unit != nullptr ? e.unit : "");
        LilvNodes* comment = lilv_port_get_value(plugin_, port(index), node("http://www.w3.org/2000/01/rdf-schema#comment"));
        ASSERT_NE(comment, nullptr);
        EXPECT_EQ(std::string(lilv_node_as_string(lilv_nodes_get_first(comment))), trellisor::kParams[i].description);
        lilv_nodes_free(comment);

        std::vector<std::pair<float, std::string>> points;
        if (LilvScalePoints* sp = lilv_port_get_scale_points(plugin_, port(index))) {
            LILV_FOREACH(scale_points, k, sp) {
                const LilvScalePoint* point = lilv_scale_points_get(sp, k);
                points.emplace_back(lilv_node_as_float(lilv_scale_point_get_value(point)),
                                    lilv_node_as_string(lilv_scale_point_get_label(point)));
            }
            lilv_scale_points_free(sp);
        }
        std::sort(points.begin(), points.end());
        EXPECT_EQ(points, e.points);
    }
}

TEST_P(Lv2Bundle, LatencyPortReportsFramesOffTheGui) {
    ASSERT_TRUE(lilv_plugin_has_latency(plugin_));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin_), kLatency);
    EXPECT_EQ(symbol(kLatency), "latency");
    EXPECT_TRUE(is(kLatency, LV2_CORE__ControlPort));
    EXPECT_TRUE(is(kLatency, LV2_CORE__OutputPort));
    EXPECT_TRUE(has(kLatency, LV2_CORE__reportsLatency));
    EXPECT_TRUE(has(kLatency, LV2_CORE__integer));
    EXPECT_TRUE(has(kLatency, LV2_PORT_PROPS__notOnGUI));
    LilvNodes* designation = lilv_port_get_value(plugin_, port(kLatency), node(LV2_CORE__designation));
    ASSERT_NE(designation, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(designation)), LV2_CORE__latency);
    lilv_nodes_free(designation);
    LilvNodes* unit = lilv_port_get_value(plugin_, port(kLatency), node(LV2_UNITS__unit));
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(unit)), LV2_UNITS__frame);
    lilv_nodes_free(unit);
}

// The host's bypass switch: found by its designation, after every port
// 1.1.0 had, optional, on by default.
TEST_P(Lv2Bundle, EnabledPortIsTheHostsBypassSwitch) {
    const LilvPort* enabled =
        lilv_plugin_get_port_by_designation(plugin_, node(LV2_CORE__InputPort), node(LV2_CORE__enabled));
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(lilv_port_get_index(plugin_, enabled), kEnabled);
    EXPECT_EQ(kEnabled, kLatency + 1);
    EXPECT_EQ(symbol(kEnabled), "enabled");
    EXPECT_EQ(name(kEnabled), "Enabled");
    EXPECT_TRUE(is(kEnabled, LV2_CORE__ControlPort));
    EXPECT_TRUE(has(kEnabled, LV2_CORE__toggled));
    EXPECT_TRUE(has(kEnabled, LV2_CORE__connectionOptional));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin_, port(kEnabled), &def, &min, &max);
    ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
    EXPECT_EQ(lilv_node_as_float(def), 1.0f);
    EXPECT_EQ(lilv_node_as_float(min), 0.0f);
    EXPECT_EQ(lilv_node_as_float(max), 1.0f);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
}

// Every preset of the table, and no other, is listed for the plug-in, with
// its label, its line and each of the seven controls at the table's value
// (exactly, as the float the port takes, written as a decimal); none sets
// the bypass switch.
TEST_P(Lv2Bundle, ListsEveryFactoryPresetWithTheTablesValues) {
    LilvNodes* related = lilv_plugin_get_related(plugin_, node(LV2_PRESETS__Preset));
    ASSERT_NE(related, nullptr);
    std::vector<std::string> listed;
    LILV_FOREACH(nodes, i, related) listed.push_back(lilv_node_as_uri(lilv_nodes_get(related, i)));
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected;
    for (const trellisor::Preset& preset : trellisor::kPresets) expected.push_back(trellisor::presetUri(preset));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    for (const trellisor::Preset& preset : trellisor::kPresets) {
        const std::string uri = trellisor::presetUri(preset);
        const LilvNode* subject = node(uri.c_str());
        lilv_world_load_resource(world_, subject);
        EXPECT_EQ(objects(uri.c_str(), "http://www.w3.org/2000/01/rdf-schema#label"),
                  std::vector<std::string>{std::string(preset.name)});
        EXPECT_EQ(objects(uri.c_str(), "http://www.w3.org/2000/01/rdf-schema#comment"),
                  std::vector<std::string>{std::string(preset.description)});
        std::map<std::string, float> values;
        LilvNodes* ports = lilv_world_find_nodes(world_, subject, node(LV2_CORE__port), nullptr);
        LILV_FOREACH(nodes, i, ports) {
            const LilvNode* p = lilv_nodes_get(ports, i);
            LilvNode* sym = lilv_world_get(world_, p, node(LV2_CORE__symbol), nullptr);
            LilvNode* value = lilv_world_get(world_, p, node(LV2_PRESETS__value), nullptr);
            ASSERT_TRUE(sym != nullptr && value != nullptr) << uri;
            // A decimal: an integer literal reaches hosts as an integer,
            // which lv2file reads as a float's bits.
            EXPECT_TRUE(lilv_node_is_float(value)) << uri << ": " << lilv_node_as_string(sym);
            EXPECT_TRUE(values.emplace(lilv_node_as_string(sym), lilv_node_as_float(value)).second) << uri;
            lilv_node_free(sym);
            lilv_node_free(value);
        }
        lilv_nodes_free(ports);
        std::map<std::string, float> table;
        for (const auto& p : trellisor::kParams) table[std::string(p.symbol)] = preset.ports[p.index];
        EXPECT_EQ(values, table) << preset.name;
    }
    lilv_nodes_free(related);
}

INSTANTIATE_TEST_SUITE_P(Plugins, Lv2Bundle, testing::Values(&trellisor::kMono, &trellisor::kStereo),
                         [](const testing::TestParamInfo<const trellisor::Variant*>& info) {
                             return info.param->engines == 1 ? std::string("Mono") : std::string("Stereo");
                         });

}  // namespace
