/*
 * Owns its message, so the pointer from what() lasts as long as the exception.
 */
#include "ipc/core/InterProcessException.h"

#include <utility>

InterProcessException::InterProcessException(std::string message)
    : m_message(std::move(message))
{
}

const char* InterProcessException::what() const noexcept
{
    return m_message.c_str();
}
