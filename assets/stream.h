// Byte-source interface and its in-memory implementation; used by decode_pcx and the start-up code.
//
// A Stream is a read-only cursor. MemoryStream reads a block of bytes that it does not own and
// never copies; the block must outlive the stream. Positions are clamped in silence, reads copy
// whole elements only, and close() is the end of use (it releases nothing).
//
// Ownership: open_memory_stream allocates the stream on the heap and hands it to the caller.
// The program keeps its two streams for the life of the process and never frees them; tests and
// tools may `delete` a stream after close() (Stream has a virtual destructor).
#pragma once

#include <cstdint>

namespace tessora {

class Stream {
  public:
    // Virtual operations, in this slot order: seek, read, close (the destructor comes after them).

    // Sets the read position. origin 1: from the current position; origin 2: from the end of the
    // block (its size); any other origin: from the start. The target is clamped to 0 .. size - 1.
    virtual void seek(std::int32_t offset, std::int32_t origin) = 0;

    // Copies whole elements to destination and returns how many were copied (0 .. count).
    // element_size must be at least 1. A trailing part of an element is neither copied nor
    // consumed.
    virtual std::uint32_t read(void* destination, std::uint32_t element_size,
                               std::uint32_t count) = 0;

    // Ends the use of the stream; always returns 0. Frees nothing and keeps the position.
    virtual std::int32_t close() = 0;

    virtual ~Stream() = default;
};

class MemoryStream final : public Stream {
  public:
    void seek(std::int32_t offset, std::int32_t origin) override;
    std::uint32_t read(void* destination, std::uint32_t element_size, std::uint32_t count) override;
    std::int32_t close() override;

    const std::uint8_t* data;  // first byte of the block; not owned, outlives the stream
    std::int32_t size;         // length of the block in bytes; >= 1
    // index of the next byte to read; 0 .. size (seek leaves it <= size - 1)
    std::int32_t position;

  private:
    // Only open_memory_stream creates streams, so that size >= 1 always holds.
    MemoryStream(const std::uint8_t* block, std::int32_t length)
        : data(block), size(length), position(0) {}
    friend Stream* open_memory_stream(const std::uint8_t* data, std::int32_t length);
};

// Opens a stream over `length` bytes at `data` (not copied). Returns null when data is null,
// length <= 0 or the allocation fails. Called once per embedded image at start-up; the caller owns
// the result (see the ownership note at the top of this file).
Stream* open_memory_stream(const std::uint8_t* data, std::int32_t length);

}  // namespace tessora
