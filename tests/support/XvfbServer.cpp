/*
 * Starts a private Xvfb and prepares it for the editor tests. start checks the build-time path,
 * and spawn launches the server with -displayfd and reads its display number from a pipe. start
 * then may export DISPLAY, drops TRELLISOR_SCALE and writes Xft.dpi into the root window's
 * resource database. shared hands out one server per distinct set of options from a mutex-guarded
 * list, and a gtest environment stops those servers after the last test.
 */
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

// The test's own environment, which posix_spawn passes on to Xvfb.
extern char** environ;

namespace trellisor::test {

namespace {

std::mutex gSharedMutex;
// Each server sits behind a unique_ptr, so the reference that shared returns stays valid while
// entries are added; entries are never removed.
std::list<std::pair<XvfbServer::Options, std::unique_ptr<XvfbServer>>> gShared;

// Compares every field of Options; a field left out here would let two different option sets share
// one server.
bool same(const XvfbServer::Options& a, const XvfbServer::Options& b) {
    return a.width == b.width && a.height == b.height && a.depth == b.depth &&
           a.exportDisplay == b.exportDisplay && a.xftDpi == b.xftDpi;
}

// Stops the shared servers after the last test, before static destruction.
struct StopShared : ::testing::Environment {
    // Only stops the servers. The objects stay in the list until static destruction, when their
    // destructor finds pid_ -1 and does nothing.
    void TearDown() override {
        std::lock_guard<std::mutex> lock(gSharedMutex);
        for (auto& entry : gShared)
            entry.second->stop();
    }
};
// Registered during static initialisation, so it exists before any test runs; gtest owns the
// environment object.
[[maybe_unused]] ::testing::Environment* const gStopShared =
    ::testing::AddGlobalTestEnvironment(new StopShared);

}  // namespace

bool XvfbServer::accepts(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    // Success means xcb_connect returned a connection without an error; the connection is closed
    // again either way.
    const bool ok = c && !xcb_connection_has_error(c);
    if (c)
        xcb_disconnect(c);
    return ok;
}

bool XvfbServer::start() {
    // A running server is kept, so a second start answers true without touching DISPLAY or the
    // resources.
    if (pid_ > 0)
        return true;
    display_.clear();
    reason_.clear();
    const std::string xvfb = XVFB_PATH;
    if (xvfb.empty())
        reason_ = "no Xvfb found at build time";
    else if (access(xvfb.c_str(), X_OK) != 0)
        reason_ = "Xvfb at " + xvfb + " (found at build time) is not executable";
    else if (!spawn(xvfb))
        reason_ = "Xvfb at " + xvfb + " did not start: " + reason_;
    // display_ is set only by a successful spawn, so every failure above ends here.
    if (display_.empty())
        return false;
    reason_.clear();
    if (options_.exportDisplay)
        setenv("DISPLAY", display_.c_str(), 1);
    // Pin the editor's scale.
    unsetenv("TRELLISOR_SCALE");
    // Writes Options::xftDpi as the display's whole resource database, for example
    // "Xft.dpi:\t96\n" by default.
    if (!setResources(display_, xftDpiResource(options_.xftDpi))) {
        reason_ = "cannot set Xft.dpi on " + display_;
        return false;
    }
    return true;
}

bool XvfbServer::setResources(const std::string& display, const std::string& database) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // An empty text deletes RESOURCE_MANAGER; otherwise the property is replaced with 8-bit STRING
    // data, without a trailing NUL.
    xcb_void_cookie_t cookie =
        database.empty()
            ? xcb_delete_property_checked(c, root, XCB_ATOM_RESOURCE_MANAGER)
            : xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER,
                                          XCB_ATOM_STRING, 8, uint32_t(database.size()), database.data());
    // Because the request is checked, xcb_request_check waits for the server's answer, so an error
    // is known before disconnecting.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    free(error);
    xcb_disconnect(c);
    return ok;
}

void XvfbServer::kill(int signal) {
    if (pid_ > 0) {
        ::kill(pid_, signal);
        // Waits for the child so it leaves no zombie; pid_ -1 then makes later kills, stop and the
        // destructor do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// Xvfb writes the display number and a newline once it accepts clients, and
// closes the pipe when it gives up. On failure reason_ says what happened.
bool XvfbServer::spawn(const std::string& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string screen =
        std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x" + std::to_string(options_.depth);
    // -displayfd names the pipe's write end, which the child inherits because only the read end is
    // closed for it. -noreset keeps the server from resetting when its last client leaves, which
    // would drop the resources set on it. -nolisten tcp keeps it local.
    std::vector<std::string> args{xvfb,  "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                  "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once: only then does read return end of file when the
    // server exits or closes the pipe.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        reason_ = std::string("posix_spawn: ") + std::strerror(rc);
        return false;
    }
    // A server starts in well under a second; the deadline only ends the
    // wait for one that never answers, so it is generous for a loaded
    // machine.
    constexpr int kStartSeconds = 30;
    std::string number;
    bool complete = false, closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    while (!complete && !closed && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Polls in 100 ms steps, so the deadline is checked even while nothing arrives.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c;
        // Reads one byte at a time; end of file or an error counts as closed.
        if (read(fds[0], &c, 1) != 1)
            closed = true;
        else if (c == '\n')
            complete = true;
        else
            number += c;
    }
    close(fds[0]);
    // A number alone is not enough: a client must be able to connect before the server counts as
    // started.
    if (!complete || number.empty() || !accepts(":" + number)) {
        if (!complete && !closed)
            reason_ = "no display number within " + std::to_string(kStartSeconds) + " s";
        else if (!complete || number.empty())
            reason_ = "it ended without a display number";
        else
            reason_ = "display :" + number + " does not accept connections";
        ::kill(pid, SIGTERM);
        // Reaps the failed server; an exit status is added only when it exited by itself, not when
        // SIGTERM ended it.
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            reason_ += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        return false;
    }
    pid_ = pid;
    display_ = ":" + number;
    return true;
}

// The first call with given options creates and starts a server. Later calls return that same
// object without starting it again, so a failed start stays failed and callers must check
// available().
XvfbServer& XvfbServer::shared(const Options& options) {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    for (auto& entry : gShared)
        if (same(entry.first, options))
            return *entry.second;
    gShared.emplace_back(options, std::make_unique<XvfbServer>(options));
    XvfbServer& server = *gShared.back().second;
    server.start();
    return server;
}

}  // namespace trellisor::test
