// The checks every test of a writer shares: dciodvfy's errors of each output that its source lacks, and
// the stored values of each output against its source through pydicom, one failure a line.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace writtenobjects
{
inline bool HaveVerifier()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dciodvfy")).isEmpty();
}

// A manifest line: the source, the route that wrote, the output and what the route was asked to change
// (comma-separated keywords or tags, "-" for nothing).
inline std::string Line(const std::string& input, const std::string& route, const std::string& output,
                        const std::string& changed = "-")
{
    return input + "\t" + route + "\t" + output + "\t" + changed + "\n";
}

inline void RunCheck(const char* script, const QString& manifestPath, const std::string& manifest)
{
    QFile file(manifestPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(manifest.data(), qint64(manifest.size()));
    file.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/files/") + QLatin1String(script), manifestPath});
    ASSERT_TRUE(p.waitForFinished(600000)) << script;
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) ADD_FAILURE() << script << ": " << line.toStdString();
}

// Every data set and item of every output holds its elements in ascending tag order, as they lie in the
// file: a check of its own, since dciodvfy stops at the first element out of order and reads nothing after.
inline void ExpectAscendingTagOrder(const QString& manifestPath, const std::string& manifest)
{
    RunCheck("tag_order_check.py", manifestPath, manifest);
}

// dciodvfy on every output of the manifest reports no error its source does not have, and every output
// holds its elements in tag order.
inline void ExpectNoNewVerifierErrors(const QString& manifestPath, const std::string& manifest)
{
    RunCheck("dciodvfy_new_errors.py", manifestPath, manifest);
    ExpectAscendingTagOrder(manifestPath, manifest);
}

// Every output holds its source's stored values but for what its route was asked to change.
inline void ExpectStoredValuesKept(const QString& manifestPath, const std::string& manifest)
{
    RunCheck("written_values_peer.py", manifestPath, manifest);
}
} // namespace writtenobjects
