#include "PluginSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "RenderError.h"

namespace {

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

PluginSearchContext processSearchContext() {
    PluginSearchContext context;
    // /proc/self/exe names the executable with every symlink resolved.
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) context.programFolder = folderOf(std::string(buffer, static_cast<size_t>(length)));
    context.getenv = [](const char* name) -> const char* { return std::getenv(name); };
    context.isFile = [](const std::string& path) {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    };
    return context;
}

std::vector<std::pair<std::string, std::string>> vstFolders(const PluginSearchContext& context) {
    std::vector<std::pair<std::string, std::string>> folders;
    for (const char* variable : {"LXVST_PATH", "VST_PATH"}) {
        const char* value = context.getenv(variable);
        if (value == nullptr) continue;
        const std::string list = value;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) {
                std::string folder = list.substr(start, end - start);
                if (folder.back() != '/') folder += '/';
                folders.emplace_back(folder, std::string("from ") + variable);
            }
            start = end + 1;
        }
    }
    const char* home = context.getenv("HOME");
    if (home != nullptr && *home != '\0') folders.emplace_back(std::string(home) + "/.vst/", "the user's VST folder");
    folders.emplace_back("/usr/local/lib/vst/", "the local VST folder");
    folders.emplace_back("/usr/lib/vst/", "the system VST folder");
    return folders;
}

PluginChoice findPlugin(const std::string& requested, const PluginSearchContext& context,
                        std::string_view defaultFile) {
    const std::string file(defaultFile);
    if (!requested.empty()) {
        if (context.isFile(requested) || requested.find('/') != std::string::npos)
            return {requested, "given with --plugin"};
        for (const auto& [folder, origin] : vstFolders(context)) {
            for (const std::string& name : {requested, requested + ".so"})
                if (context.isFile(folder + name))
                    return {folder + name, "--plugin " + requested + ", found in " + origin};
        }
        return {requested, "given with --plugin"};  // dlopen reports why it is not there
    }
    std::vector<PluginChoice> candidates;
    if (!context.programFolder.empty()) {
        candidates.push_back({context.programFolder + file, "beside this program"});
        // P/bin/ -> P/lib/vst/, written without "..". Only a folder named
        // bin is a prefix's: from any other folder (a build tree, a download)
        // the parent's lib/vst is no installation of this program.
        const std::string& folder = context.programFolder;
        constexpr std::string_view kBin = "/bin/";
        if (folder.ends_with(kBin)) {
            const std::string prefix = folder.substr(0, folder.size() - kBin.size() + 1);
            candidates.push_back({prefix + "lib/vst/" + file, "installed with this program (" + prefix + "lib/vst)"});
        }
    }
    for (const auto& [folder, origin] : vstFolders(context))
        candidates.push_back({folder + file, "found in " + origin});
    std::string looked;
    for (const PluginChoice& candidate : candidates) {
        if (context.isFile(candidate.path)) return candidate;
        looked += (looked.empty() ? "" : ", ") + candidate.path;
    }
    throw RenderError(kExitPlugin, "no plug-in found (looked for " + looked + "); use --plugin PATH");
}
