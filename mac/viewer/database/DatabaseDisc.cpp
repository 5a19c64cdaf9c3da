#include "DatabaseDisc.h"

#include "DiscBurners.h"
#include "DiscCreation.h"
#include "DicomNetSettings.h"
#include "NSSQLServer.h"
#include "NSUtilities.h"

#include <QFile>
#include <memory>

namespace
{
// The stored paths of one series in image order; none when the database does not open (that series
// then stays empty on the disc, as it would with no files).
std::vector<CStringA> StoredPaths(long long seriesKey)
{
    std::vector<CStringA> names;
    NSSQLServer sql;
    if (!sql.Open(DNL_GetDBFile(), DNL_GetImageFolder())) return names;
    sql.GetSeriesFileNames(seriesKey, names);
    sql.Close();
    return names;
}
} // namespace

void WriteDatabaseSeriesToDisc(const std::vector<NSDBSeries>& series,
                               std::function<void(const NSString&)> addPathToRemove)
{
    // A blank disc is not a mounted volume, so the burners are asked, not the mounted media.
    if (CDiscBurners::Burners().Burners().empty())
    {
        NSUtilities::showWarningMessage(QStringLiteral("There is no CD/DVD drive\nor the drive is empty"));
        return;
    }
    if (series.empty()) return;
    long autorun = 0, compression = 0;
    if (!DiscCreation::chooseBehaviour(autorun, compression)) return;
    std::vector<DiscCreation::Series> staged;
    for (const NSDBSeries& s : series)
    {
        auto paths = std::make_shared<std::vector<CStringA>>(StoredPaths(s.record.nSeriesPrKey));
        staged.push_back(
            {(unsigned long)paths->size(), [paths, compression](const NSString& folder, unsigned long j)
             {
                 const NSString source = QFile::decodeName(QByteArray((*paths)[j - 1].GetString()));
                 return DiscCreation::writeStoredFile(source, folder, QString::asprintf("File%04lu.dcm", j),
                                                      compression);
             }});
    }
    DiscCreation::stageAndBurn(autorun, staged, addPathToRemove);
}
