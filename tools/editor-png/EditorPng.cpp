// trellisor-editor-png: draws the Trellisor editor without a display and
// writes it as a PNG file.
//
//   trellisor-editor-png [--scale 1|2] [--set NAME=VALUE]... OUTPUT.png
//   trellisor-editor-png --help
//
// --scale 2 draws the editor as it opens at scale 2: twice the size (406 x
// 500), from the pictures drawn at twice the resolution, lines twice as
// wide and text at twice the pixel size, not an enlargement. Without
// --scale the editor takes the scale the plug-in would take without a
// screen: TRELLISOR_SCALE when it is 1 or 2, else 1.
// NAME is a parameter's name as the host shows it, without its padding and
// in any letter case ("Regen", "FFT Size", "win type"), or its index 0-6;
// VALUE is the normalised value (the tools' common ParameterAssignment, as in
// trellisor-render). The editor is opened on an in-memory window after all
// values are set, drawn once, and saved; the file appears only when it was
// written completely (written beside it, then renamed: AtomicFile). The tool
// reads no file, so there is no input its output could overwrite.
//
// Exit codes: 0 written; 2 bad arguments; 1 the picture could not be made or
// written. Errors are one line on standard error.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AEffGUIEditor.h"
#include "AtomicFile.h"
#include "CFrame.h"
#include "HeadlessBackend.h"
#include "ParameterAssignment.h"
#include "Picture.h"
#include "Port.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"

namespace {

intptr_t quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The parameter names the host sees, by index.
std::vector<std::string> parameterNames(AudioEffect& effect) {
    std::vector<std::string> names;
    for (int i = 0; i < kNumRealParams; ++i) {
        char text[64] = {};
        effect.getParameterName(i, text);
        names.emplace_back(text);
    }
    return names;
}

// This tool's wording of a --set request it cannot use.
std::string setProblem(const std::string& request, const ParameterAssignment::Error& error) {
    switch (error.problem()) {
    case ParameterAssignment::Problem::MissingEquals:
        return "--set " + request + ": expected NAME=VALUE";
    case ParameterAssignment::Problem::NotANumber:
    case ParameterAssignment::Problem::OutOfRange:
        return "--set " + request + ": the value must be a number from 0 to 1";
    case ParameterAssignment::Problem::EmptyName:
    case ParameterAssignment::Problem::NoParameters:
    case ParameterAssignment::Problem::IndexOutOfRange:
    case ParameterAssignment::Problem::UnknownName:
        break;
    }
    return "unknown parameter '" + ParameterAssignment::trimmed(request.substr(0, request.rfind('='))) + "'";
}

struct Setting {
    int index;
    float value;
};

const char kHelp[] =
    "usage: trellisor-editor-png [--scale 1|2] [--set NAME=VALUE]... OUTPUT.png\n"
    "Draws the Trellisor editor, with the given settings, to a PNG picture.\n"
    "\n"
    "  --scale 1|2        1: 203 x 250 pixels; 2: 406 x 500, drawn again at twice\n"
    "                     the resolution (not an enlargement)\n"
    "  --set NAME=VALUE   a parameter by name (as a host shows it, any case) or\n"
    "                     index 0-6, and its normalised value 0-1; repeatable\n"
    "  --help             this text\n"
    "\n"
    "The plug-in's editor opens at 2 on an X screen whose Xft.dpi is 144 or more,\n"
    "or when an LV2 host's scale factor is 1.5 or more; otherwise at 1.\n"
    "TRELLISOR_SCALE=1 or TRELLISOR_SCALE=2 in the environment chooses the scale\n"
    "instead, in the plug-in and here when --scale is not given.\n";

int usage(const char* message) {
    std::fprintf(stderr,
                 "trellisor-editor-png: %s (usage: trellisor-editor-png [--scale 1|2] [--set NAME=VALUE]... "
                 "OUTPUT.png)\n",
                 message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::HeadlessBackend backend;
    platform::setBackend(&backend);

    std::unique_ptr<TrellisorEdit> effect(new (std::nothrow) TrellisorEdit(quietHost, trellisor::kMono));
    if (!effect || !effect->editorPointer()) {
        std::fprintf(stderr, "trellisor-editor-png: the effect could not be created\n");
        return 1;
    }

    const std::vector<std::string> names = parameterNames(*effect);
    std::vector<Setting> settings;
    const char* output = nullptr;
    int scale = 0;  // 0: not given
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--scale") {
            if (i + 1 >= argc)
                return usage("--scale needs 1 or 2");
            const std::string value = argv[++i];
            if (value != "1" && value != "2")
                return usage(("--scale " + value + ": the scale must be 1 or 2").c_str());
            scale = value == "1" ? 1 : 2;
        } else if (arg == "--set") {
            if (i + 1 >= argc)
                return usage("--set needs NAME=VALUE");
            const std::string request = argv[++i];
            try {
                const ParameterAssignment assignment = ParameterAssignment::parse(request);
                settings.push_back({assignment.resolve(names), assignment.value()});
            } catch (const ParameterAssignment::Error& error) {
                return usage(setProblem(request, error).c_str());
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (output) {
            return usage("only one output file");
        } else {
            output = argv[i];
        }
    }
    if (!output)
        return usage("no output file");

    for (const Setting& s : settings)
        effect->setParameter(s.index, s.value);

    auto* editor = static_cast<TrellisorEditor*>(effect->editorPointer());
    if (scale != 0)
        editor->setScale(scale);
    int hostWindow = 0;
    if (editor->open(&hostWindow) != 1 || !editor->getFrame() || !editor->getFrame()->getSystemWindow()) {
        std::fprintf(stderr, "trellisor-editor-png: the editor could not be opened\n");
        return 1;
    }
    editor->draw(nullptr);
    auto* window = static_cast<platform::Window*>(editor->getFrame()->getSystemWindow());

    bool written = false;
    try {
        AtomicFile file(output);
        written = platform::savePng(window->port(), file.tempPath().c_str());
        if (written)
            file.commit();
    } catch (const AtomicFile::Error&) {
        written = false;
    }
    editor->close();
    if (!written) {
        std::fprintf(stderr, "trellisor-editor-png: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
