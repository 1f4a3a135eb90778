// The frame pacer's clock on Windows: the steady clock, slept on with a high-resolution waitable
// timer; the Win32 window system paces with it.
//
// Why not sleep_until_precise: its coarse sleep is std::this_thread::sleep_for, which ends in
// Sleep, and since Windows 10 2004 Sleep runs at the default 15.6 ms tick for a process that does
// not ask for a finer one. Each 1/60 s wait then overshoots by up to a tick: passes land 16.7 to
// 31 ms apart and the swarm, which moves once per pass, runs slow and judders.
//
// So the coarse wait is a waitable timer made with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows
// 10 1803 and later), which wakes within about half a millisecond whatever the tick. Where the
// system refuses that flag (older Windows), or the timer once fails to wait, the clock asks for a
// 1 ms tick with timeBeginPeriod for the rest of its life (timeEndPeriod at destruction) and sleeps
// with Sleep. Either way the last stretch before the deadline is spent yielding, and no Sleep is
// made at the default tick.
//
// The system calls behind all this are one small interface (Win32ClockCalls), so that a test can
// see which wait is taken without timing it.
//
// Limitations: one thread; the timer is the object's own, so two clocks do not share it.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/pacing/frame_pacer.h"

namespace tessora::platform {

// The system calls the clock makes; the real ones are system_clock_calls(). A test derives its own.
class Win32ClockCalls {
  public:
    // std::chrono::steady_clock::now().
    virtual SteadyTime now() = 0;
    // CreateWaitableTimerExW with CREATE_WAITABLE_TIMER_HIGH_RESOLUTION: the timer's HANDLE, or
    // null where the system refuses the flag.
    virtual void* create_high_resolution_timer() = 0;
    // Sets `timer` to fire `after` from now and waits for it; false when either step failed.
    virtual bool wait_timer(void* timer, std::chrono::nanoseconds after) = 0;
    virtual void close_timer(void* timer) = 0;                  // CloseHandle
    virtual void sleep(std::uint32_t milliseconds) = 0;         // Sleep
    virtual void yield() = 0;                                   // std::this_thread::yield
    virtual void begin_period(std::uint32_t milliseconds) = 0;  // timeBeginPeriod
    virtual void end_period(std::uint32_t milliseconds) = 0;    // timeEndPeriod

  protected:
    ~Win32ClockCalls() = default;
};

// The real calls; one object for the whole process, stateless.
Win32ClockCalls& system_clock_calls();

class Win32FrameClock final : public FrameClock {
  public:
    // The coarse waits to use: the high-resolution timer where the system has one (the real
    // program), or Sleep at a 1 ms tick (what older systems get; tests ask for it by name).
    enum class CoarseWait { timer_if_available, sleep };

    // `calls` is borrowed and must outlive the clock.
    explicit Win32FrameClock(CoarseWait wait = CoarseWait::timer_if_available,
                             Win32ClockCalls& calls = system_clock_calls());
    ~Win32FrameClock();
    Win32FrameClock(const Win32FrameClock&) = delete;
    Win32FrameClock& operator=(const Win32FrameClock&) = delete;

    // True when the coarse wait is the high-resolution timer, false when it is Sleep at a 1 ms
    // tick.
    bool high_resolution_timer() const { return timer_ != nullptr; }

    SteadyTime now() override;
    void sleep_until(SteadyTime deadline) override;

  private:
    void use_sleep();  // gives up the timer (if any) for Sleep at a 1 ms tick

    Win32ClockCalls& calls_;
    void* timer_ = nullptr;  // the waitable timer's HANDLE; null: Sleep with timeBeginPeriod(1)
};

}  // namespace tessora::platform
