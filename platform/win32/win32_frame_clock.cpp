// The frame pacer's clock on Windows: high-resolution waitable timer, else Sleep at a 1 ms tick;
// see win32_frame_clock.h.
#include "platform/win32/win32_frame_clock.h"

#include <windows.h>
#include <mmsystem.h>

#include <thread>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // older SDK headers lack it
#endif

namespace tessora::platform {

namespace {

using namespace std::chrono;

// How early the coarse wait stops before the deadline: what each kind of wait may oversleep.
constexpr auto kTimerMargin = microseconds(700);
constexpr auto kSleepMargin = microseconds(1500);

}  // namespace

Win32FrameClock::Win32FrameClock(CoarseWait wait) {
    if (wait == CoarseWait::timer_if_available) {
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
    }
    if (timer_ == nullptr) timeBeginPeriod(1);
}

Win32FrameClock::~Win32FrameClock() {
    if (timer_ != nullptr) {
        CloseHandle(timer_);
    } else {
        timeEndPeriod(1);
    }
}

SteadyTime Win32FrameClock::now() {
    return steady_clock::now();
}

void Win32FrameClock::sleep_until(SteadyTime deadline) {
    const auto margin = timer_ != nullptr ? kTimerMargin : kSleepMargin;
    for (;;) {
        const auto now = steady_clock::now();
        if (now >= deadline) return;
        const auto left = deadline - now;
        if (left <= margin) {
            std::this_thread::yield();
            continue;
        }
        const auto coarse = left - margin;
        bool waited = false;
        if (timer_ != nullptr) {
            // A negative due time is relative, in 100 ns units.
            LARGE_INTEGER due;
            due.QuadPart = -static_cast<LONGLONG>(duration_cast<nanoseconds>(coarse).count() / 100);
            waited = SetWaitableTimerEx(timer_, &due, 0, nullptr, nullptr, nullptr, 0) != FALSE &&
                     WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0;
        }
        if (!waited) Sleep(static_cast<DWORD>(duration_cast<milliseconds>(coarse).count()));
    }
}

}  // namespace tessora::platform
