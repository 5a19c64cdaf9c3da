// What an open could not read and why, gathered while the open runs and told in one message at its end,
// so that a folder or a disc with many bad files gives one alert rather than one per file.
#pragma once

#include <QString>
#include <QStringList>

class CDicomDir;
class CDicomDirSeries;

class OpenProblems
{
  public:
    // An open in progress. Problems told while a scope lives are kept; the outermost scope tells them
    // when it ends. Scopes nest: an open inside another reports with the outer one.
    class Scope
    {
      public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // An open is in progress: what is told now is told at its end, with the rest.
    static bool inScope();
    // Something that could not be read, and why; shown at once when no open is in progress.
    static void add(const QString& what, const QString& why);
    // A file that did not open, with the reason found by looking at it.
    static void addFile(const QString& path);
    // A DICOMDIR series none of whose files gave an image.
    static void addSeries(CDicomDirSeries* record);
    // The files of an opened folder that no series took, each with why: told as one line that counts
    // them by reason, the alert offering the whole list.
    static void addSkippedFiles(const QString& folder, const QStringList& paths);
    // The skipped files' list the alert's "Show List..." shows, one "name: why" a line, for tests.
    static QStringList pendingSkippedFiles();
    // A message of its own (one that names its file), kept or shown like the others.
    static void tell(const QString& message);
    // The records of a DICOMDIR just read that were refused (a file ID leading out of its folder, or
    // naming a device, pipe or folder), in one message; nothing when none was.
    static void addRefusedFileIDs(const CDicomDir& dir);
    static QString refusedFileIDsMessage(const CDicomDir& dir);

    // Why a file does not open: missing, unreadable, empty, protected, its header cut short or damaged,
    // not DICOM at all, or without an image.
    static QString whyUnreadable(const QString& path);
    // Why a DICOMDIR series gave no image: how many of its files are missing, else why its first file
    // does not read.
    static QString whySeriesUnreadable(CDicomDirSeries* record);
    // The name a series goes by in the message: its number and description.
    static QString seriesName(CDicomDirSeries* record);

    // The message the problems kept so far make (empty without any), for tests.
    static QString pendingMessage();
};
