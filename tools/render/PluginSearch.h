// Where trellisor-render finds the plug-in to load, and why that one.
//
// Order: --plugin as given (a bare name that is no file here is also looked
// up as NAME and NAME.so in the VST folders); otherwise the default file
// (Trellisor.so, or TrellisorStereo.so for --stereo) beside
// the program (a build tree keeps both in one folder), then, for a program
// in a folder named bin, the one of its installation prefix
// (P/bin/trellisor-render with P/lib/vst/Trellisor.so),
// then the folders of LXVST_PATH and VST_PATH, then ~/.vst,
// /usr/local/lib/vst and /usr/lib/vst. The program's own folder is that of
// the resolved executable, so a symlink to the renderer finds the plug-in
// installed with the real file. No path of the build is compiled in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TrellisorVariants.h"

struct PluginChoice {
    std::string path;
    std::string reason;  // for --info and --verbose: why this file
};

struct PluginSearchContext {
    std::string programFolder;                                 // with a trailing '/', or empty
    std::function<const char*(const char*)> getenv;            // nullptr when unset
    std::function<bool(const std::string&)> isFile;
};

// The context of this process: /proc/self/exe, the environment, stat().
PluginSearchContext processSearchContext();

// The VST folders in search order, each with a trailing '/' and a word on
// where it comes from.
std::vector<std::pair<std::string, std::string>> vstFolders(const PluginSearchContext& context);

// Throws RenderError(kExitPlugin) naming every place looked at when no
// default plug-in exists. defaultFile: the file looked for without --plugin.
PluginChoice findPlugin(const std::string& requested, const PluginSearchContext& context,
                        std::string_view defaultFile = trellisor::kMono.vst2File);
