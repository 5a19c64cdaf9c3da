// Helpers of the header-template tests: the fixtures and read-backs of template_fixtures.py.
#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// Runs template_fixtures.py with the arguments; its standard output.
inline std::string TemplateFixture(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/template_fixtures.py")} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toStdString();
}
