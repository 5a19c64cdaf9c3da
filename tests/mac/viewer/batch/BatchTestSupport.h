// Helpers of the batch windows' tests: fixture images written by pydicom, and file contents.
#pragma once

#include "ViewerTestSupport.h"

#include <QFile>
#include <QStringList>
#include <string>

// A grey image written by the viewer's pydicom fixtures (key=value arguments as there); its path.
inline std::string BatchFixtureImage(const QString& path, const QStringList& args = {})
{
    Fixture(QStringList{QStringLiteral("image"), path} + args);
    return path.toStdString();
}

// The number of entries directly in the folder (a failed write must leave no temporary file).
inline size_t EntriesIn(const QString& folder)
{
    return size_t(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

inline QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a window's log of processed files, in sorted order (the log ends each with CR LF).
inline QStringList LogLines(const QString& log)
{
    QStringList lines = log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// Runs batch_oracles.py with the arguments; its standard output.
inline std::string BatchOracle(const QStringList& args)
{
    return Python3Output(
        QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/batch_oracles.py")} + args);
}

// DCMTK's listing of the file; empty with a failure when dcmdump cannot read it.
inline std::string DcmDump(const std::string& path, const QStringList& options = {})
{
    const ProcessResult r =
        RunProcess(QStringLiteral("dcmdump"), options + QStringList{QString::fromStdString(path)});
    EXPECT_EQ(r.exitCode, 0) << path << ": " << r.err.toStdString();
    return r.out.toStdString();
}

// A copy of the file without its last bytes: its header reads, its pixel data does not. The copy's bytes.
inline QByteArray WriteTruncatedCopy(const std::string& source, const QString& copy, int cut = 40)
{
    const QByteArray whole = ReadAll(source);
    QFile file(copy);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole.left(whole.size() - cut));
    file.close();
    return whole.left(whole.size() - cut);
}
