#pragma once

// The hostile files of the fuzz suite, written by tests/fuzz/make_reproducers.py
// into a temporary folder once per test process, so the tests that assert what
// the program makes of them read the very inputs the fuzz replay runs.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The folder holding <harness>/<file> for every reproducer.
inline QString fuzzReproducerFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QProcess script;
        script.start("python3", {QDir(LUMETRA_SOURCE_DIR).filePath("tests/fuzz/make_reproducers.py"), dir.path()});
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    }();
    EXPECT_TRUE(made) << "make_reproducers.py failed";
    return dir.path();
}
