// Loaded into the real program with LD_PRELOAD by the start-error test: the
// first translation load, which reads the factory folder while the
// application object is being built, fails with the exception that
// LUMETRA_FAIL_START names ("runtime", "bad_alloc" or "other"), as a start
// that cannot read its installation would. Later loads find nothing.
#include <QTranslator>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {
std::atomic<bool> failed{false};
} // namespace

bool QTranslator::load(const QLocale&, const QString&, const QString&, const QString&, const QString&)
{
    if (failed.exchange(true))
        return false;
    const char* kind = std::getenv("LUMETRA_FAIL_START");
    if (kind && std::strcmp(kind, "bad_alloc") == 0)
        throw std::bad_alloc();
    if (kind && std::strcmp(kind, "other") == 0)
        throw 42;
    throw std::runtime_error("the factory folder cannot be read");
}
