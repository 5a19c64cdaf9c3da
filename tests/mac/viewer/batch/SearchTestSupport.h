// Fixture folders of the search tests: small DICOM images written with pydicom.
#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// One spec per file, "relative path|Keyword=value|..." (see search_fixtures.py).
inline void WriteSearchFiles(const QString& folder, const QStringList& specs)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/search_fixtures.py"), folder} +
                specs);
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}
