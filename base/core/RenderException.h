#pragma once

#include <exception>

// Base of the render error types; nothing throws it directly.
class RenderException : public std::exception
{
public:
    const char* what() const noexcept override { return "render error"; }
};

// Carries a cancellation out of deep render code; the one exception that
// crosses a render (the block driver and ProcessTask turn it into result 1).
class RenderAbortException : public RenderException
{
public:
    const char* what() const noexcept override { return "render cancelled"; }
};
