// Fixture folders of the search tests: small DICOM images written with pydicom.
#pragma once

#include "MacTestSupport.h"

#include <QStringList>

// One line per file, "relative path|Keyword=value|..." (see search_fixtures.py).
inline void WriteSearchFiles(const QString& folder, const QStringList& specs)
{
    const ProcessResult r = RunPython3(
        QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/search_fixtures.py"), folder} +
        specs);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}
