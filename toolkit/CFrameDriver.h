// The life of an editor's frame, whatever drives it: the host's periodic
// idle (the window's pending events, then any update posted from another
// thread, then the redraw of dirty views), the pacing of the idle that
// controls ask for while they track the pointer (doIdleStuff), and the
// clock both read. A plug-in format's editor owns one and forwards its
// host's calls to it; what the driver needs of that editor is the small
// Client interface below. The VST 2 editor and the LV2 UI are both such
// shells.
//
// Threads: user-interface thread only, except postUpdate, which any thread
// may call (one atomic store; the next idle takes it).
#pragma once

#include <atomic>
#include <cstdint>

class CFrame;

class CFrameDriver {
public:
    // What the driver asks of the editor it serves.
    class Client {
    public:
        // The frame while the editor is open, else null. Read again after
        // every step that handles events: an event may close the editor.
        virtual CFrame* drivenFrame() const = 0;
        // Bring the views up to date with what was posted (postUpdate).
        virtual void update() = 0;
        // The editor's whole idle pass, which a paced idle runs; an editor
        // without more to do answers runIdle().
        virtual void idle() = 0;
        // The host's own idle time, after each paced idle (VST 2:
        // audioMasterIdle); nothing by default.
        virtual void hostIdle() {}

    protected:
        ~Client() = default;
    };

    explicit CFrameDriver(Client& client);

    // Milliseconds since the system started: the platform's 1/60-second
    // ticks * 1000 / 60, in 32-bit unsigned arithmetic.
    static uint32_t getTicks();
    // Blocks for ms * 60 / 1000 platform ticks (integer division).
    static void wait(uint32_t ms);

    // Marks the views out of date; the next runIdle calls the client's
    // update. Any thread.
    void postUpdate() { updatePending.store(true); }

    // One idle pass: the frame's window processes its pending events (they
    // reach the frame as the host's draw, mouse and key requests would),
    // then a posted update runs, then the frame, if still open, redraws
    // what is dirty.
    void runIdle();

    // Idle pacing for tracking loops. A call less than 46 ms after the
    // previous paced idle only lets the platform's event loop run for 4 ms;
    // a later one runs the client's idle and then its host idle, and the
    // next paced idle is due 100 ms later. So a tracking loop idles about
    // every 50 ms. Measured on elapsed time, so the 32-bit millisecond
    // wrap never stops it. The host's own idle calls are not paced.
    void doIdleStuff();

    // The time before which doIdleStuff holds back: 100 ms after the last
    // paced idle, or getTicks() at construction.
    uint32_t getLastIdleTime() const { return lastTicks; }

private:
    Client& client;
    std::atomic<bool> updatePending{false};
    uint32_t lastTicks;
};
