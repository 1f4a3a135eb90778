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

class SystemClockCalls final : public Win32ClockCalls {
  public:
    SteadyTime now() override { return steady_clock::now(); }
    void* create_high_resolution_timer() override {
        return CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                      TIMER_ALL_ACCESS);
    }
    bool wait_timer(void* timer, nanoseconds after) override {
        // A negative due time is relative, in 100 ns units.
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(after.count() / 100);
        return SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0) != FALSE &&
               WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0;
    }
    void close_timer(void* timer) override { CloseHandle(timer); }
    void sleep(std::uint32_t milliseconds) override { Sleep(milliseconds); }
    void yield() override { std::this_thread::yield(); }
    void begin_period(std::uint32_t milliseconds) override { timeBeginPeriod(milliseconds); }
    void end_period(std::uint32_t milliseconds) override { timeEndPeriod(milliseconds); }
};

}  // namespace

Win32ClockCalls& system_clock_calls() {
    static SystemClockCalls calls;
    return calls;
}

Win32FrameClock::Win32FrameClock(CoarseWait wait, Win32ClockCalls& calls) : calls_(calls) {
    if (wait == CoarseWait::timer_if_available) timer_ = calls_.create_high_resolution_timer();
    if (timer_ == nullptr) calls_.begin_period(1);
}

Win32FrameClock::~Win32FrameClock() {
    if (timer_ != nullptr) {
        calls_.close_timer(timer_);
    } else {
        calls_.end_period(1);
    }
}

void Win32FrameClock::use_sleep() {
    if (timer_ == nullptr) return;
    calls_.close_timer(timer_);
    timer_ = nullptr;
    calls_.begin_period(1);
}

SteadyTime Win32FrameClock::now() {
    return calls_.now();
}

void Win32FrameClock::sleep_until(SteadyTime deadline) {
    for (;;) {
        const auto now = calls_.now();
        if (now >= deadline) return;
        const auto left = deadline - now;
        const auto margin = timer_ != nullptr ? kTimerMargin : kSleepMargin;
        if (left <= margin) {
            calls_.yield();
            continue;
        }
        const auto coarse = left - margin;
        if (timer_ != nullptr) {
            if (calls_.wait_timer(timer_, duration_cast<nanoseconds>(coarse))) continue;
            use_sleep();  // a timer that cannot wait is not asked again
        }
        calls_.sleep(static_cast<std::uint32_t>(duration_cast<milliseconds>(coarse).count()));
    }
}

}  // namespace tessora::platform
