// A series made of the files of a folder, as the views' tests open the series their scripts wrote.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The folder's files that match the name filters (every file when there are none), read in name order
// with their path strings, as one new series; the caller hands it to a document, which owns it.
inline CDicomSeries* OpenFolderSeries(const QString& folder, const QStringList& filters = {})
{
    std::vector<CDicomFile*> files;
    for (const QString& name : QDir(folder).entryList(filters, QDir::Files, QDir::Name))
    {
        const std::string path = (folder + "/" + name).toStdString();
        auto* pFile = new CDicomFile;
        EXPECT_TRUE(pFile->ReadFile(CStringA(path.c_str()), false)) << path;
        pFile->CreatePathStrings(CStringA(path.c_str()));
        files.push_back(pFile);
    }
    return new CDicomSeries(files);
}
