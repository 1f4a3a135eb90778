// MemoryStream: the read-only cursor over the program's own bytes, used by decode_pcx.
#include <cstring>
#include <new>

#include "assets/stream.h"

namespace tessora {

void MemoryStream::seek(std::int32_t offset, std::int32_t origin) {
    // 64-bit arithmetic: position/size + offset can leave the int32 range before clamping.
    std::int64_t target = offset;
    if (origin == 1) {
        target += position;
    } else if (origin == 2) {
        target += size;
    }
    if (target < 0) {
        target = 0;
    }
    if (target >= size) {
        target = static_cast<std::int64_t>(size) - 1;
    }
    position = static_cast<std::int32_t>(target);
}

std::uint32_t MemoryStream::read(void* destination, std::uint32_t element_size,
                                 std::uint32_t count) {
    if (element_size == 0) {
        // outside the contract (element size >= 1); answer "nothing copied" rather than divide by 0
        return 0;
    }
    const std::uint32_t wanted = element_size * count;  // wraps modulo 2^32, as documented
    const std::uint32_t available = static_cast<std::uint32_t>(size - position);
    const std::uint32_t bytes = wanted < available ? wanted : available;
    const std::uint32_t elements = bytes / element_size;
    const std::uint32_t copied = elements * element_size;
    if (copied > 0) {
        std::memcpy(destination, data + position, copied);
        position += static_cast<std::int32_t>(copied);
    }
    return elements;
}

std::int32_t MemoryStream::close() {
    return 0;
}

Stream* open_memory_stream(const std::uint8_t* data, std::int32_t length) {
    if (data == nullptr || length <= 0) {
        return nullptr;
    }
    return new (std::nothrow) MemoryStream(data, length);
}

}  // namespace tessora
