// The check that keeps a tool from writing over what it reads: an output is
// refused when it is one of the command's inputs, by file identity (device
// and inode of what the path reaches, through symlinks) rather than by name,
// so "in.wav", "./in.wav", a symlink to in.wav and a hard link to it are all
// the same file. An output that does not exist yet (a dangling symlink
// included) is never an input.
//
// The answer holds when it is asked: a file renamed or linked between the
// check and the write is not caught. The tools ask before doing any work.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct OverwriteRefusal {
    std::string output;  // the output path as given
    std::string input;   // the input it would overwrite, as given

    // One line for stderr naming both paths, e.g. "the output would
    // overwrite the input in.wav; choose another output file" when both were
    // given the same way, else "the output ./in.wav would overwrite the input
    // in.wav; ...". `what` names the kind of output ("the output", "the
    // picture").
    std::string message(const std::string& what = "the output") const;
};

// Whether writing `output` would replace one of `inputs`, and which one;
// nothing when it would not. Empty paths, and inputs that cannot be reached,
// are never matched (reading them fails on its own).
std::optional<OverwriteRefusal> refuseOverwrite(const std::vector<std::string>& inputs, const std::string& output);
