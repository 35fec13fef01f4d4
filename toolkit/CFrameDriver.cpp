#include "CFrameDriver.h"

#include "CFrame.h"
#include "Window.h"

CFrameDriver::CFrameDriver(Client& client) : client(client), lastTicks(getTicks()) {}

uint32_t CFrameDriver::getTicks() { return platform::backend().tickCount() * 1000u / 60u; }

void CFrameDriver::wait(uint32_t ms) { platform::backend().delay(ms * 60u / 1000u); }

void CFrameDriver::runIdle() {
    CFrame* frame = client.drivenFrame();
    if (platform::Window* window = frame ? frame->getPlatformWindow() : nullptr) window->processEvents();
    if (updatePending.exchange(false)) client.update();
    // The frame may have gone while events were handled; read it again.
    if (CFrame* open = client.drivenFrame()) open->idle();
}

void CFrameDriver::doIdleStuff() {
    // lastTicks is 100 ms after the previous paced idle; the rules compare
    // the time elapsed since that idle, modulo 2^32, so that the wrap of the
    // millisecond count never holds the idle back.
    uint32_t now = getTicks();
    uint32_t elapsed = now - (lastTicks - 100u);
    if (elapsed < 100u) {
        platform::backend().runEventLoop(0.004);
        now += 4;
        elapsed += 4;
        if (elapsed < 50u) return;
    }
    client.idle();
    lastTicks = now + 100u;
    client.hostIdle();
}
