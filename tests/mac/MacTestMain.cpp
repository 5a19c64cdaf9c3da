// Runs the mac kit's GUI tests inside one QApplication on the offscreen platform.
#include "NSApplication.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every temporary folder of this run (each test's home, its files, and whatever a test that stops
    // half-way or a static keeper leaves) lives under one folder that goes when the run ends.
    QTemporaryDir runTemp(QDir::tempPath() + QStringLiteral("/MendrelTests-run-XXXXXX"));
    if (runTemp.isValid()) qputenv("TMPDIR", QFile::encodeName(runTemp.path()));
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("MendrelTests"));
        NSApplication::sharedApplication();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
