// The database page's output of the selected studies' series: zip file, copy to a folder, send to a
// node, and the window with every series of those studies.
#include "NSViewDatabase.h"

#include "DatabaseOutput.h"
#include "NSViewDBSeries.h"

#include <QWidget>

std::vector<NSDBSeries> NSViewDatabase::gatherSelectedSeries() const
{
    std::vector<NSDBSeries> gathered;
    const std::vector<NSDBStudy>& studies = m_table.results();
    for (NSUInteger row : selectedRowIndexes())
    {
        if (row >= studies.size()) continue;
        for (const NSDBSeries& series : studies[row].series)
            gathered.push_back(series);
    }
    return gathered;
}

void NSViewDatabase::onButtonCreateZipFile()
{
    CreateZipOfDatabaseSeries(gatherSelectedSeries(), removeAtQuit());
}

void NSViewDatabase::onButtonCopyToFolder()
{
    CopyDatabaseSeriesToFolder(gatherSelectedSeries(), false);
}

void NSViewDatabase::onButtonSendToCSTORE()
{
    if (!HaveDicomNodes()) return;
    const std::vector<NSDBSeries> series = gatherSelectedSeries();
    if (!series.empty()) sendSeriesToCStoreSCP(&series);
}

void NSViewDatabase::sendSeriesToCStoreSCP(const std::vector<NSDBSeries>* series)
{
    if (series) SendDatabaseSeriesToCStore(*series);
}

bool NSViewDatabase::getSeriesFileNames_ofSeriesID(std::vector<CStringA>& names, long long seriesKey)
{
    return GetSeriesFileNames(names, seriesKey);
}

void NSViewDatabase::onButtonViewAllSeriesOfStufy()
{
    NSViewDBSeries window(this);
    const std::vector<NSDBStudy>& studies = m_table.results();
    for (NSUInteger row : selectedRowIndexes())
        if (row < studies.size()) window.vcResultsStudy.push_back(studies[row]);
    // The list is filled as the window loads.
    window.window();
    window.runModal();
    window.close();
}
