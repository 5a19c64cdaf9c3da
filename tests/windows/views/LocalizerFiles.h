// The files of make_localizer_files.py (a CT, a sagittal MR, a coronal scout and an ultrasound volume of
// one study), the numpy cuts of their planes, and series opened from them.
#pragma once

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "GuiTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct LocalizerFiles
{
    QString dir = ScriptFiles("tests/windows/views/make_localizer_files.py");
    // (name, index) -> ends of the cut with the first sagittal slice, stored pixels.
    std::map<std::pair<std::string, int>, std::vector<double>> expected;

    LocalizerFiles()
    {
        std::ifstream in((dir + "/expected.txt").toStdString());
        std::string name;
        int index;
        for (std::string rest; in >> name >> index && std::getline(in, rest);)
        {
            std::istringstream values(rest);
            std::vector<double> ends;
            for (double v; values >> v;)
                ends.push_back(v);
            expected[{name, index}] = ends;
        }
    }
    std::string Path(const QString& name) const { return (dir + "/" + name).toStdString(); }
};

const LocalizerFiles& Files()
{
    static LocalizerFiles files;
    return files;
}

CDicomSeries* OpenFolder(const std::string& folder)
{
    std::vector<CDicomFile*> files;
    for (const QString& name :
         QDir(QString::fromStdString(folder)).entryList({"*.dcm"}, QDir::Files, QDir::Name))
    {
        const std::string path = folder + "/" + name.toStdString();
        auto* pFile = new CDicomFile;
        EXPECT_TRUE(pFile->ReadFile(CStringA(path.c_str()), false)) << path;
        pFile->CreatePathStrings(CStringA(path.c_str()));
        files.push_back(pFile);
    }
    return new CDicomSeries(files);
}

CDicomSeries* OpenFile(const std::string& path)
{
    auto* pSeries = new CDicomSeries;
    CStringA text(path.c_str());
    EXPECT_TRUE(pSeries->OpenFile(text)) << path;
    return pSeries;
}

} // namespace
