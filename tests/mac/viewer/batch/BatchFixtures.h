// Fixture folders of the batch tests and pydicom's reading of their outputs (batch_fixtures.py).
#pragma once

#include "CStringA.h"
#include "MacTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace batchtest
{
inline QByteArray RunFixtures(const QStringList& args)
{
    const ProcessResult r = RunPython3(
        QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/batch/batch_fixtures.py")} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// Writes the files ("relative/path,key=value,...") into the folder in one run of pydicom.
inline void Make(const QString& folder, const QStringList& specs)
{
    RunFixtures(QStringList{QStringLiteral("make"), folder} + specs);
}

// pydicom's reading of each file: study, series, sop, media, frames, instance, problems.
struct Read
{
    std::string path, study, series, sop, media;
    int frames = 0, instance = -1;
    QStringList problems;
};

inline std::vector<Read> Uids(const QStringList& paths)
{
    std::vector<Read> out;
    if (paths.isEmpty()) return out;
    const QJsonArray all =
        QJsonDocument::fromJson(RunFixtures(QStringList{QStringLiteral("uids")} + paths)).array();
    for (const QJsonValue& v : all)
    {
        const QJsonObject o = v.toObject();
        Read r;
        r.path = o[QStringLiteral("path")].toString().toStdString();
        r.study = o[QStringLiteral("study")].toString().toStdString();
        r.series = o[QStringLiteral("series")].toString().toStdString();
        r.sop = o[QStringLiteral("sop")].toString().toStdString();
        r.media = o[QStringLiteral("media")].toString().toStdString();
        r.frames = o[QStringLiteral("frames")].toInt();
        r.instance = o[QStringLiteral("instance")].isNull() ? -1 : o[QStringLiteral("instance")].toInt();
        for (const QJsonValue& p : o[QStringLiteral("problems")].toArray())
            r.problems << p.toString();
        out.push_back(r);
    }
    return out;
}

// Every value of the element in the file, at any depth, as stored bytes read as Latin-1.
inline QStringList Values(const QString& path, const char* tag)
{
    QStringList out;
    const QJsonArray all =
        QJsonDocument::fromJson(RunFixtures({QStringLiteral("values"), path, QString::fromLatin1(tag)}))
            .array();
    for (const QJsonValue& v : all)
        out << v.toString();
    return out;
}

// The files below the folder whose names match the pattern, as full paths.
inline QStringList FilesIn(const QString& folder, const QString& pattern = QStringLiteral("*"))
{
    QStringList out;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

inline CStringA Narrow(const QString& s)
{
    return CStringA(s.toUtf8().constData());
}
} // namespace batchtest
