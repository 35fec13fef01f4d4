/*
 * Compares the device and inode that stat reports, following symlinks, for the output with those
 * of each input in turn, and returns the first input that matches.
 */
#include "OverwriteCheck.h"

#include <sys/stat.h>

namespace {

// The file `path` reaches, following symlinks; nothing when there is none.
std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path) {
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

}  // namespace

std::string OverwriteRefusal::message(const std::string& what) const {
    const std::string named = output == input ? what : what + " " + output;
    return named + " would overwrite the input " + input + "; choose another output file";
}

std::optional<OverwriteRefusal> refuseOverwrite(const std::vector<std::string>& inputs, const std::string& output) {
    const auto written = identity(output);
    // An output stat cannot reach matches nothing, so the inputs are not examined.
    if (!written) return std::nullopt;
    for (const std::string& input : inputs) {
        if (identity(input) == written) return OverwriteRefusal{output, input};
    }
    return std::nullopt;
}
