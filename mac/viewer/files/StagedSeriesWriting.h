// The writing loop of discs and zip files: series after series into folders of a staging folder,
// behind the progress window whose Cancel is taken once per file, counting the files not written so
// the caller can say so instead of passing a partial result off as complete.
#pragma once

#include "MacTypes.h"

#include <functional>

struct StagedSeriesJob
{
    unsigned long seriesCount = 0;
    // The folder series k (from 1) goes to, made here one level deep; an empty text stops the whole
    // command (the callback has given its warning).
    std::function<NSString(unsigned long k)> seriesFolder;
    // The number of files of series k, asked once its folder exists.
    std::function<unsigned long(unsigned long k)> fileCount;
    // Writes file j (from 1) of series k into the series folder (ending in "/"); false counts it as
    // not written.
    std::function<bool(unsigned long k, unsigned long j, const NSString& folder)> writeFile;
};

struct StagedSeriesResult
{
    bool canceled = false;
    bool stopped = false; // a series folder could not be made (its warning was shown)
    unsigned long written = 0;
    unsigned long failed = 0; // files not written, including those of a series folder that failed
};

// Runs the loop with the progress window modal for its own duration.
StagedSeriesResult WriteStagedSeries(const StagedSeriesJob& job);

// The end of a zip command once its series are staged: cancelled or stopped, the staging folder goes;
// otherwise its DICOMDIR is written, files not written are reported, and the save panel ("Compressed.zip"
// on the Desktop) names the archive. After an archive attempt the staging folder goes to removeAtQuit,
// after Cancel at once.
void FinishZipOfStagedSeries(const NSString& staging, const StagedSeriesResult& result,
                             const std::function<void(const NSString&)>& removeAtQuit);

// Makes one folder level; true when the folder exists afterwards.
bool MakeOneFolder(const NSString& path);
// The first "<parent>Series%04d/" (m = 1, 2, ...) that does not exist yet; the parent ends in "/".
NSString FirstFreeSeriesFolder(const NSString& parent);
