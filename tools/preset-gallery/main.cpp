// trellisor-preset-gallery: draws the preset gallery, one PNG file per
// factory preset named after it (Glass.png), and writes nothing else; or
// writes the README's table of the presets into the README.
//
//   trellisor-preset-gallery --out DIR
//   trellisor-preset-gallery --readme README.md
//
// DIR must exist. Each file appears only when it was written completely
// (AtomicFile). Exit status 0 on success, 1 when a file cannot be read or
// written (or the README lacks the table's marker lines), 2 for a usage
// error; errors are one line on standard error.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "AtomicFile.h"
#include "PresetGallery.h"

namespace {

constexpr const char* kTool = "trellisor-preset-gallery";

int usage() {
    std::fprintf(stderr, "usage: %s --out DIR | --readme README.md\n", kTool);
    return 2;
}

void writeReadme(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string updated = gallery::withReadmeTable(readme);
    if (updated == readme) return;
    AtomicFile file(path);
    std::ofstream out(file.tempPath(), std::ios::binary | std::ios::trunc);
    out << updated;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.tempPath());
    file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || argv[2][0] == '\0') return usage();
    const bool pictures = std::strcmp(argv[1], "--out") == 0, readme = std::strcmp(argv[1], "--readme") == 0;
    if (!pictures && !readme) return usage();
    const std::string target = argv[2];
    try {
        if (readme) {
            writeReadme(target);
        } else {
            for (const trellisor::Preset& preset : trellisor::kPresets)
                gallery::pictureOf(preset).writePng(target + "/" + std::string(preset.name) + ".png");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kTool, e.what());
        return 1;
    }
    return 0;
}
