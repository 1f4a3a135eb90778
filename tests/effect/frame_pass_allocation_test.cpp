// The frame loop allocates nothing: this executable replaces the global operator new and delete
// with counting versions and runs a few hundred frame passes after a warm-up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "driver/frame_pass.h"
#include "driver/intro_state.h"

namespace {

std::atomic<std::int64_t> allocations{0};

void* counted_allocation(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tessora {
namespace {

TEST(FrameLoopAllocations, TheCounterSeesAnAllocation) {
    const std::int64_t before = allocations.load();
    auto probe = std::make_unique<int>(5);
    EXPECT_EQ(allocations.load(), before + 1);
    EXPECT_EQ(*probe, 5);
}

TEST(FrameLoopAllocations, NoneInHundredsOfFramePasses) {
    auto intro = std::make_unique<IntroState>();
    intro->start();
    std::int32_t n = 0;
    const auto pass = [&] {
        // Silence and beats in turn, both bars, and the title in the second half.
        intro->buffers.spectrum[12] = n % 7 == 0 ? 0.3f : 0.0f;
        intro->buffers.spectrum[20] = n % 3 == 0 ? 0.0f : 0.001f;
        const BarFlags bars{n % 2 == 0, n % 5 == 0};
        intro->pass(n < 150 ? n * 16 : 98001 + n, bars);
        ++n;
    };
    for (int i = 0; i < 20;
         ++i) {  // warm-up: anything done once (such as choosing the vector path)
        pass();
    }
    const std::int64_t before = allocations.load();
    for (int i = 0; i < 300; ++i) {
        pass();
    }
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace tessora
