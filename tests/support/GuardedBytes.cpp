/*
 * Maps anonymous pages, makes the last one unreadable, and copies the bytes so their final byte
 * sits just before it; the destructor unmaps the whole range.
 */
#include "support/GuardedBytes.h"

#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

GuardedBytes::GuardedBytes (std::string_view bytes)
    : length (bytes.size())
{
    const auto page = (size_t) ::sysconf (_SC_PAGESIZE);
    // With 4096-byte pages, 5000 bytes need 2 readable pages plus the guard, 3 in all; empty input
    // still gets one readable page.
    const size_t readablePages = (length + page - 1) / page + (length == 0 ? 1 : 0);
    mappingBytes = (readablePages + 1) * page;

    mapping = ::mmap (nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::runtime_error ("mmap failed");

    auto* guard = static_cast<char*> (mapping) + readablePages * page;
    if (::mprotect (guard, page, PROT_NONE) != 0)
        throw std::runtime_error ("mprotect failed");

    auto* first = guard - length;
    std::memcpy (first, bytes.data(), length);
    start = first;
}

GuardedBytes::~GuardedBytes()
{
    ::munmap (mapping, mappingBytes);
}
