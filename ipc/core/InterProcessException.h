#pragma once

#include <exception>
#include <string>

// Failure of the shared-memory layer: conditions, blocks and message queues.
// Deliberately not a std::runtime_error, so handlers of runtime errors of the
// link do not swallow a broken kernel object by accident.
class InterProcessException : public std::exception
{
public:
    explicit InterProcessException(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};
