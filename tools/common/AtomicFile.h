// A file that appears under its final name only when complete: writers fill a
// temporary file in the same folder, and commit() renames it over the target.
// Until then an existing target stays as it was; a temporary that is never
// committed is removed by the destructor, and also when the process is
// interrupted or killed by a fatal signal (a crashing plug-in, Ctrl-C).
// Shared by trellisor-render and trellisor-editor-png; each maps Error to its
// own exit status.
#pragma once

#include <stdexcept>
#include <string>

class AtomicFile {
public:
    // The file could not be created or put in place; what() is a one-line
    // message naming the path.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Creates the temporary file; throws Error when the folder cannot take
    // it or `target` names a folder.
    explicit AtomicFile(const std::string& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& tempPath() const { return tempPath_; }
    const std::string& target() const { return target_; }

    // Gives the file the target's permissions (or the usual ones for a new
    // file) and renames it into place; throws Error on failure.
    void commit();

private:
    static void forgetOnSignal(const std::string& path);
    static void removeOnSignal(const std::string& path);

    std::string target_;
    std::string tempPath_;
    bool committed_ = false;
};
