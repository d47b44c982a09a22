/*
 * Keeps the unhandled selector next to a fixed message text.
 */
#include "ipc/core/UnknownSelectorError.h"

UnknownSelectorError::UnknownSelectorError(std::int32_t selector)
    : std::runtime_error("Unknown selector in handleRequest.")
    , m_selector(selector)
{
}
