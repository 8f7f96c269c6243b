#pragma once

#include <cstdlib>
#include <memory>

// What xcb hands back (a reply, an error) is the caller's to free() once read.
struct XcbFree
{
    void operator()(void* block) const { std::free(block); }
};

// Holds an xcb reply or error and frees it when it goes.
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;
