// The preset gallery: docs/presets holds one picture per factory preset and
// nothing else, each what the generator draws now; the README holds the
// generator's table of the presets; and what
// the pictures show is the engine's output with the preset's values, in time
// with the input.
#include "BitmapFont.h"
#include "PresetGallery.h"
#include "TrellisorPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;
using trellisor::kPresets;
using trellisor::Preset;

namespace {

const fs::path kPictures = TRELLISOR_PRESET_PICTURES;
constexpr const char* kUpdate =
    "run `cmake --build build --target update-preset-gallery` and commit docs/presets";

std::string pictureName(const Preset& preset) { return std::string(preset.name) + ".png"; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A folder of the test's own, removed with everything in it at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "trellisor-gallery-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// Runs the generator with `arguments`; its standard error lands in `errors`.
int runGenerator(const std::string& arguments, const fs::path& errors) {
    const std::string command =
        std::string("\"") + TRELLISOR_PRESET_GALLERY + "\" " + arguments + " 2>\"" + errors.string() + "\"";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(PresetGalleryFiles, TheFolderHoldsOnePicturePerPresetAndNothingElse) {
    ASSERT_TRUE(fs::is_directory(kPictures)) << kPictures << " is missing: " << kUpdate;
    std::set<std::string> present = filesIn(kPictures);
    for (const Preset& preset : kPresets)
        EXPECT_EQ(present.erase(pictureName(preset)), 1u)
            << "preset " << preset.name << " has no picture " << (kPictures / pictureName(preset)) << ": "
            << kUpdate;
    for (const std::string& stray : present)
        ADD_FAILURE() << kPictures / stray << " is the picture of no preset: " << kUpdate;
}

TEST(PresetGalleryFiles, EachPictureIsWhatTheGeneratorDrawsNow) {
    TempFolder drawn;
    ASSERT_FALSE(drawn.path.empty());
    const fs::path out = drawn.path / "out";
    fs::create_directory(out);
    ASSERT_EQ(runGenerator("--out \"" + out.string() + "\"", drawn.path / "errors.txt"), 0)
        << readFile(drawn.path / "errors.txt");

    // The generator writes one file per preset, named after it, and nothing
    // else (no temporary file left behind).
    std::set<std::string> expected;
    for (const Preset& preset : kPresets) expected.insert(pictureName(preset));
    EXPECT_EQ(filesIn(out), expected);

    for (const Preset& preset : kPresets) {
        SCOPED_TRACE(std::string("preset ") + std::string(preset.name));
        const fs::path committed = kPictures / pictureName(preset);
        if (!fs::exists(committed)) continue;  // told by the folder's own test
        const std::string now = readFile(out / pictureName(preset));
        ASSERT_FALSE(now.empty());
        EXPECT_TRUE(readFile(committed) == now)
            << committed << " is not what the generator draws from the preset table now: " << kUpdate;
    }
}

TEST(PresetGalleryFiles, TheGeneratorFailsWithTheReasonWhenItCannotWrite) {
    TempFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path errors = scratch.path / "errors.txt";
    const fs::path missing = scratch.path / "no-such-folder";
    EXPECT_EQ(runGenerator("--out \"" + missing.string() + "\"", errors), 1);
    const std::string message = readFile(errors);
    EXPECT_NE(message.find("trellisor-preset-gallery: "), std::string::npos) << message;
    EXPECT_NE(message.find(missing.string()), std::string::npos) << "the message names no path: " << message;
    EXPECT_FALSE(fs::exists(missing));

    for (const char* usage : {"", "--out", "--bogus x", "--out a --out b"}) {
        SCOPED_TRACE(std::string("arguments: ") + usage);
        EXPECT_EQ(runGenerator(usage, errors), 2) << "a usage error must not report success";
        EXPECT_NE(readFile(errors).find("usage:"), std::string::npos);
    }
}

// The titles are drawn in one line above the plot: a long name or setting
// must not run past the picture's right edge.
TEST(PresetGalleryFiles, EveryTitleFitsItsPicture) {
    const std::vector<float> none;
    const int width = Spectrogram::draw({{"", &none}}, 44100.0, gallery::kPlot).width();
    for (const Preset& preset : kPresets) {
        const std::string title = gallery::titleOf(preset);
        EXPECT_LE(Spectrogram::plotLeft() + BitmapFont::width(title), width) << title;
    }
}

// The README's table of the presets is the generator's, between its marker
// lines: a row for each preset with its name, its description and its
// picture, none written by hand.
TEST(PresetGalleryReadme, TheReadmeHoldsTheGeneratorsTableOfThePresets) {
    const std::string readme = readFile(TRELLISOR_README);
    ASSERT_FALSE(readme.empty()) << TRELLISOR_README << " cannot be read";
    std::string expected;
    try {
        expected = gallery::withReadmeTable(readme);
    } catch (const std::exception& e) {
        FAIL() << "README.md: " << e.what();
    }
    EXPECT_EQ(readme, expected) << "README.md's preset table is not the generator's: run `cmake --build build "
                                   "--target update-preset-gallery` and commit README.md";
    for (const Preset& preset : kPresets) {
        const std::string row = gallery::readmeTable();
        EXPECT_NE(row.find("docs/presets/" + pictureName(preset)), std::string::npos) << preset.name;
        EXPECT_NE(row.find(std::string(preset.description)), std::string::npos) << preset.name;
    }
}

// The generator puts the table between the markers and leaves the rest of
// the file alone, and refuses a README without them.
TEST(PresetGalleryReadme, TheGeneratorWritesTheTableBetweenTheMarkersOnly) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const fs::path readme = temp.path / "README.md";
    const std::string before = "# Title\n\ntext before\n", after = "\n## Next\nafter\n";
    std::ofstream(readme) << before << gallery::kTableStart << "\n| an old row |\n" << gallery::kTableEnd << "\n"
                          << after;
    ASSERT_EQ(runGenerator("--readme \"" + readme.string() + "\"", temp.path / "errors"), 0)
        << readFile(temp.path / "errors");
    EXPECT_EQ(readFile(readme), before + gallery::kTableStart + "\n" + gallery::readmeTable() + gallery::kTableEnd +
                                    "\n" + after);

    const fs::path bare = temp.path / "BARE.md";
    std::ofstream(bare) << before << after;
    EXPECT_EQ(runGenerator("--readme \"" + bare.string() + "\"", temp.path / "errors"), 1);
    EXPECT_NE(readFile(temp.path / "errors").find(gallery::kTableStart), std::string::npos)
        << readFile(temp.path / "errors");
    EXPECT_EQ(readFile(bare), before + after);
}

// What the pictures show, on presets of the test's own (values in the LV2
// ports' units, as in the table).
namespace {

constexpr double kRate = 44100.0;

Preset testPreset(float fftSize) { return Preset{"Test", "a test preset", {0.5f, 1.0f, 0, 1, fftSize, 1.0f, 0}}; }

// Indices of the first and last samples louder than -60 dBFS; -1 for none.
std::pair<long, long> soundingSpan(const std::vector<float>& samples) {
    long first = -1, last = -1;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-3f) {
            if (first < 0) first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    return {first, last};
}

}  // namespace

// The engine rebuilds a frame from the input it has heard and gives it out
// kLatency samples later. With that delay removed, a tone burst's rebuilt
// sound starts within the frame that holds the burst's first sample and ends
// within the frame after its last one; output and input are equally long,
// and a burst that lasts to the input's end still sounds at the output's.
TEST(PresetGalleryRender, TheOutputLinesUpWithTheInput) {
    struct Case {
        float fftSize;  // the port value: the frame length
        long start, end;
    };
    const Case cases[] = {{256, 20000, 40000}, {512, 20000, 40000}, {1024, 20000, 40000}, {1024, 30000, 60000},
                          {256, 30000, 60000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frames of " + std::to_string(static_cast<int>(c.fftSize)) + ", burst from " +
                     std::to_string(c.start) + " to " + std::to_string(c.end));
        std::vector<float> input(60000, 0.0f);
        for (long i = c.start; i < c.end; ++i)
            input[static_cast<size_t>(i)] = 0.5f * static_cast<float>(std::sin(6.283185307179586 * 440.0 * i / kRate));
        const std::vector<float> output = gallery::renderThrough(testPreset(c.fftSize), input);
        ASSERT_EQ(output.size(), input.size());
        const auto [first, last] = soundingSpan(output);
        const long frame = static_cast<long>(c.fftSize);
        EXPECT_GE(first, c.start - frame);
        EXPECT_LE(first, c.start);
        if (c.end == static_cast<long>(input.size())) {
            double energy = 0.0;
            for (size_t i = output.size() - 256; i < output.size(); ++i) energy += output[i] * output[i];
            EXPECT_GT(std::sqrt(energy / 256.0), 0.05) << "the output's end is missing";
        } else {
            EXPECT_GE(last, c.end - 1);
            EXPECT_LT(last, c.end + frame);
        }
    }
}

// Each of the preset's values reaches the engine: changing any one of them
// changes what is drawn.
TEST(PresetGalleryRender, EveryValueOfThePresetIsHeard) {
    // Half a second: tones at 220 Hz, 3 kHz (quiet) and 9 kHz after a short
    // silence, so that every parameter has something to act on.
    std::vector<float> input(22050, 0.0f);
    for (size_t i = 4410; i < input.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        input[i] = static_cast<float>(0.4 * std::sin(6.283185307179586 * 220.0 * t) +
                                      0.02 * std::sin(6.283185307179586 * 3000.0 * t) +
                                      0.2 * std::sin(6.283185307179586 * 9000.0 * t));
    }
    const Preset base = testPreset(1024);
    const std::vector<float> reference = gallery::renderThrough(base, input);
    // Another value for each parameter, by index, in the ports' units.
    const float changed[kNumRealParams] = {0.7f, 0.3f, 2, 0, 256, 0.5f, 1};
    for (int index = 0; index < kNumRealParams; ++index) {
        SCOPED_TRACE("parameter " + std::string(trellisor::kParams[index].symbol));
        Preset other = base;
        other.ports[index] = changed[index];
        EXPECT_TRUE(gallery::renderThrough(other, input) != reference) << "the output did not change";
    }
}
