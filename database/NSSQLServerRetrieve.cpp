// The stored files a peer's C-MOVE or C-GET asks for.
#include "NSSQLServer.h"

#include "CCStoreData.h"
#include "DatabaseNetLink.h"
#include "MCNetFieldArray.h"
#include "QueryKeys.h"

#include <sys/stat.h>

namespace
{
// A null pointer never counts as closed, so a caller with no connection to watch passes null and
// the search runs to its end.
bool Closed(const std::atomic<int>* socket)
{
    return socket && socket->load() == -1;
}

// False for an empty path, a failed stat or a folder. stat follows symbolic links, so a link to a
// regular file passes.
bool IsFile(const CStringA& path)
{
    struct stat st;
    return !path.IsEmpty() && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

void NSSQLServer::SearchDatabaseForFiles(MCNetFieldArray& query, std::vector<CCStoreData>& files,
                                         const std::atomic<int>* socket)
{
    // Without a connection the caller's list keeps its contents; past this point it starts empty.
    if (!m_bConnected) return;
    files.clear();
    const QueryKeys keys(query);
    const QueryKeys::Level level = keys.GetLevel();
    // A series or an instance is named by its unique key; without it nothing is sent.
    if (level == QueryKeys::Level::None || (level == QueryKeys::Level::Series && !keys.HasSeriesUIDs()) ||
        (level == QueryKeys::Level::Image && !keys.HasSOPInstanceUIDs()))
        return;
    std::vector<NSDBPatient> patients;
    std::vector<NSDBStudy> studies;
    if (!FindQueryStudies(keys, true, patients, studies, socket)) return;
    const bool narrowImages = level == QueryKeys::Level::Image;
    // Below the IMAGE level this search has no condition of its own, so LoadSeries, which adds the
    // series key, takes every image of the series.
    const DatabaseSearch imageSearch =
        narrowImages ? keys.ImageSearch() : DatabaseSearch(DatabaseSearch::Table::Image);
    for (NSDBStudy& study : studies)
    {
        if (Closed(socket)) break;
        // Series keys narrow only at the levels where they are keys.
        const DatabaseSearch series =
            level == QueryKeys::Level::Patient || level == QueryKeys::Level::Study
                ? DatabaseSearch(DatabaseSearch::Table::Series)
                      .Equals(DatabaseSearch::Column::SeriesStudyPrKey, int64_t(study.record.nStudyPrKey))
                : keys.SeriesSearch(study.record.nStudyPrKey, false);
        // Images get no copy of their series record (the false), because only their path and UIDs
        // are read below.
        LoadSeries(series, &imageSearch, false, study);
        for (const NSDBSeries& loaded : study.series)
        {
            if (Closed(socket)) break;
            for (const NSDBImage& image : loaded.images)
            {
                if (Closed(socket)) break;
                // A row without a SOP class, or whose file is no longer on disk, is skipped and
                // the rest still go out.
                if (image.record.strSOPClassUID.IsEmpty() || !IsFile(image.record.strImagePathName)) continue;
                CCStoreData entry;
                entry.m_strFilePath = image.record.strImagePathName;
                entry.m_strSOPClassUID = image.record.strSOPClassUID;
                entry.m_strSOPInstanceUID = image.record.strSOPInstanceUID;
                files.push_back(std::move(entry));
            }
        }
        // Drops this study's rows before the next study is loaded, so the series and images of one
        // study at a time are held.
        study.series.clear();
    }
    // A search cut short by the closing of the socket gives an empty list, not a part of the
    // files.
    if (Closed(socket)) files.clear();
}

void SearchDatabaseForFiles(MCNetFieldArray& query, std::vector<CCStoreData>& files,
                            const std::atomic<int>* socket)
{
    NSSQLServer server;
    if (!server.Open(DNL_GetImageFolder())) return;
    server.SearchDatabaseForFiles(query, files, socket);
    server.Close();
}
