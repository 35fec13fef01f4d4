// The parameter table (TrellisorParams.h): the facts hosts keep settings by,
// its scale points against what the engine does with a value, the engine's
// defaults, and the texts outside the code that name parameters without
// reading the table (the main job's --set requests, the manual pages, the
// editor's lettering).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CoreSupport.h"
#include "TrellisorParams.h"

namespace {

using trellisor::kParams;
using trellisor::ParamKind;

struct Released {
    const char* symbol;
    const char* name;
    float defaultValue;
    ParamKind kind;
    std::vector<std::pair<float, std::string>> points;
};

// What has been released: LV2 hosts store settings by symbol, so none of
// these may change.
TEST(ParameterTable, HoldsTheReleasedSymbolsNamesDefaultsAndPoints) {
    const Released released[kNumRealParams] = {
        {"freq_nudge", "FreqNudge", 0.5f, ParamKind::kContinuous, {}},
        {"regen", "Regen", 0.25f, ParamKind::kContinuous, {}},
        {"type", "Type", 0.0f, ParamKind::kEnumeration,
         {{0.0f, "Sine"}, {0.25f, "Tri"}, {0.5f, "Saw"}, {0.75f, "Square"}, {1.0f, "Mixed"}}},
        {"keep_freqs", "keepfreqs", 0.0f, ParamKind::kToggle, {}},
        {"fft_size", "FFT Size", 0.0f, ParamKind::kEnumeration, {{0.0f, "256"}, {0.5f, "512"}, {1.0f, "1024"}}},
        {"thresh", "Thresh", 0.85f, ParamKind::kContinuous, {}},
        {"win_type", "Win Type", 0.0f, ParamKind::kToggle, {}},
    };
    for (int i = 0; i < kNumRealParams; ++i) {
        SCOPED_TRACE(released[i].name);
        EXPECT_EQ(kParams[i].symbol, released[i].symbol);
        EXPECT_EQ(kParams[i].name, released[i].name);
        EXPECT_EQ(kParams[i].defaultValue, released[i].defaultValue);
        EXPECT_EQ(kParams[i].kind, released[i].kind);
        ASSERT_EQ(kParams[i].points.size(), released[i].points.size());
        for (size_t p = 0; p < released[i].points.size(); ++p) {
            EXPECT_EQ(kParams[i].points[p].value, released[i].points[p].first);
            EXPECT_EQ(kParams[i].points[p].label, released[i].points[p].second);
        }
    }
}

// The name is the VST 2 name without its padding, which hosts that store
// by name match after trimming.
TEST(ParameterTable, NamesAreTheVst2NamesTrimmed) {
    for (const auto& p : kParams) {
        std::string_view v = p.vst2Name;
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        EXPECT_EQ(v, p.name);
    }
}

// Each point names the engine's choice from its value up to just below the
// next point's.
TEST(ParameterTable, ScalePointsSelectWhatTheEngineDoes) {
    auto core = makeCore();
    const auto& type = trellisor::param(kType).points;
    for (size_t p = 0; p < type.size(); ++p) {
        core->setParameter(kType, type[p].value);
        EXPECT_EQ(core->storedWaveType(), static_cast<int>(p)) << type[p].label;
        EXPECT_EQ(trellisor::waveName(core->storedWaveType()), type[p].label);
        if (p + 1 < type.size()) {
            core->setParameter(kType, std::nextafter(type[p + 1].value, 0.0f));
            EXPECT_EQ(core->storedWaveType(), static_cast<int>(p)) << "just below " << type[p + 1].label;
        }
    }
    const auto& size = trellisor::param(kFftSize).points;
    for (size_t p = 0; p < size.size(); ++p) {
        EXPECT_EQ(EngineCore::sizeIndexFor(size[p].value), static_cast<int>(p)) << size[p].label;
        core->setParameter(kFftSize, size[p].value);
        EXPECT_EQ(std::to_string(256 << EngineCore::sizeIndexFor(core->getParameter(kFftSize))), size[p].label);
        if (p + 1 < size.size()) {
            EXPECT_EQ(EngineCore::sizeIndexFor(std::nextafter(size[p + 1].value, 0.0f)), static_cast<int>(p));
        }
    }
}

TEST(ParameterTable, ANewEngineHoldsTheTableDefaults) {
    auto core = makeCore();
    for (const auto& p : kParams) EXPECT_EQ(core->getParameter(p.index), p.defaultValue) << p.name;
}

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(TRELLISOR_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(in.good()) << "cannot read " << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// troff's escaped hyphen and the quotes around names with a space.
std::string plainManText(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex("\""), "");
    return text;
}

// Every --set request resolves as the renderer resolves it: a parameter's
// name (case aside) or its index.
class SetRequests : public testing::TestWithParam<const char*> {};

TEST_P(SetRequests, NameParametersOfTheTable) {
    const std::string text = plainManText(readSource(GetParam()));
    std::set<std::string> names;
    for (const auto& p : kParams) names.insert(lowered(std::string(p.name)));
    const std::regex request(R"(--set +([A-Za-z0-9_]+(?: [A-Za-z0-9_]+)?)=)");
    int found = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), request); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        ++found;
        const bool index = name.size() == 1 && name[0] >= '0' && name[0] < '0' + kNumRealParams;
        EXPECT_TRUE(index || names.count(lowered(name))) << GetParam() << " sets '" << name << "', no parameter's name";
    }
    EXPECT_GT(found, 0) << "no --set request found in " << GetParam() << ": the pattern no longer matches";
}

INSTANTIATE_TEST_SUITE_P(Files, SetRequests,
                         testing::Values("scripts/run.sh", "packaging/trellisor-render.1",
                                         "packaging/trellisor-editor-png.1"));

class ManualPages : public testing::TestWithParam<const char*> {};

TEST_P(ManualPages, NameEveryParameter) {
    const std::string text = plainManText(readSource(GetParam()));
    for (const auto& p : kParams)
        EXPECT_NE(text.find(std::string(p.name)), std::string::npos) << GetParam() << " does not name " << p.name;
}

INSTANTIATE_TEST_SUITE_P(Files, ManualPages,
                         testing::Values("packaging/trellisor-render.1", "packaging/trellisor-editor-png.1"));

// The lettering drawn into the editor's pictures spells each parameter's
// LV2 name, the editor's word for it, in capitals (a name may be split over
// two lines): LV2 hosts show the controls by the names the editor shows.
TEST(EditorLettering, SpellsEveryParameterName) {
    const std::string source = readSource("tools/make-pictures/Artwork.cpp");
    std::vector<std::string> words;
    const std::regex quoted("\"([A-Z][A-Z0-9 ]*)\"");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), quoted); it != std::sregex_iterator(); ++it)
        words.push_back(std::regex_replace((*it)[1].str(), std::regex(" "), ""));
    std::set<std::string> lettering(words.begin(), words.end());
    for (size_t i = 0; i + 1 < words.size(); ++i) lettering.insert(words[i] + words[i + 1]);

    for (const auto& p : kParams) {
        std::string expected;
        for (char c : p.lv2Name)
            if (c != ' ') expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(lettering.count(expected)) << "the editor's pictures do not letter " << p.lv2Name << " as "
                                                << expected;
    }
}

}  // namespace
