#pragma once

#include <cstddef>
#include <string_view>

// Bytes placed at the very end of a readable page, with a page that cannot be read
// right after them: reading one byte past the end stops the test with a fault in any
// build, not only under a sanitizer.
class GuardedBytes
{
public:
    explicit GuardedBytes (std::string_view bytes);
    ~GuardedBytes();

    GuardedBytes (const GuardedBytes&) = delete;
    GuardedBytes& operator= (const GuardedBytes&) = delete;

    const void* data() const { return start; }
    int size() const { return (int) length; }

private:
    void* mapping = nullptr;
    size_t mappingBytes = 0;
    const char* start = nullptr;
    size_t length = 0;
};
