#pragma once

#include <cstdint>
#include <stdexcept>

// A request whose selector has no handler. Still a std::runtime_error with
// the link's fixed text, so whoever treats every link error alike does so;
// the program catches this one by type, refuses the request and goes on.
class UnknownSelectorError : public std::runtime_error
{
public:
    explicit UnknownSelectorError(std::int32_t selector);
    std::int32_t selector() const { return m_selector; }

private:
    std::int32_t m_selector;
};
