#include "OpenProblems.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace
{
// One problem: what and why, or a message of its own (empty why).
struct Problem
{
    QString what, why;
};

int g_nScopes = 0;
std::vector<Problem> g_vProblems;

// A long list is cut: the message must fit on the screen.
constexpr size_t kShownProblems = 20;

QString LineOf(const Problem& p)
{
    if (p.why.isEmpty())
    {
        QString text = p.what;
        return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return QStringLiteral("%1: %2").arg(p.what, p.why);
}

QString MessageOf(const std::vector<Problem>& problems)
{
    if (problems.empty()) return QString();
    if (problems.size() == 1)
    {
        const Problem& p = problems.front();
        return p.why.isEmpty()
                   ? p.what
                   : LoadLocaleText(QStringLiteral("%1 could not be read: %2.")).arg(p.what, p.why);
    }
    QStringList lines;
    for (size_t i = 0; i < problems.size() && i < kShownProblems; ++i)
        lines << LineOf(problems[i]);
    if (problems.size() > kShownProblems)
        lines << LoadLocaleText(QStringLiteral("... and %1 more")).arg(problems.size() - kShownProblems);
    return LoadLocaleText(QStringLiteral("Some of what was opened could not be read:\n%1"))
        .arg(lines.join(QLatin1Char('\n')));
}

void Keep(Problem problem)
{
    if (g_nScopes > 0)
    {
        g_vProblems.push_back(std::move(problem));
        return;
    }
    NSUtilities::showWarningMessage(MessageOf({std::move(problem)}));
}
} // namespace

OpenProblems::Scope::Scope()
{
    ++g_nScopes;
}

OpenProblems::Scope::~Scope()
{
    if (--g_nScopes > 0 || g_vProblems.empty()) return;
    // Taken first: the alert's own event loop may run another open.
    const std::vector<Problem> problems = std::move(g_vProblems);
    g_vProblems.clear();
    NSUtilities::showWarningMessage(MessageOf(problems));
}

void OpenProblems::add(const QString& what, const QString& why)
{
    Keep({what, why.isEmpty() ? LoadLocaleText(QStringLiteral("it could not be read")) : why});
}

void OpenProblems::addFile(const QString& path)
{
    add(QFileInfo(path).fileName(), whyUnreadable(path));
}

void OpenProblems::addSeries(CDicomDirSeries* record)
{
    if (record) add(seriesName(record), whySeriesUnreadable(record));
}

void OpenProblems::tell(const QString& message)
{
    if (!message.isEmpty()) Keep({message, QString()});
}

QString OpenProblems::refusedFileIDsMessage(const CDicomDir& dir)
{
    const std::vector<CStringA>& ids = dir.GetRefusedFileIDs();
    const std::vector<CDicomDir::FileIDRefusal>& why = dir.GetFileIDRefusals();
    if (ids.empty()) return QString();
    QStringList lines;
    for (size_t i = 0; i < ids.size() && i < kShownProblems; ++i)
    {
        const bool notAFile = i < why.size() && why[i] == CDicomDir::FileIDRefusal::NotAFile;
        lines << QStringLiteral("\"%1\": %2")
                     .arg(QString::fromUtf8(ids[i].GetString()),
                          notAFile ? LoadLocaleText(QStringLiteral("it is no file but a device, pipe or folder"))
                                   : LoadLocaleText(QStringLiteral("it leads outside the DICOMDIR's folder")));
    }
    if (ids.size() > kShownProblems)
        lines << LoadLocaleText(QStringLiteral("... and %1 more")).arg(ids.size() - kShownProblems);
    return LoadLocaleText(QStringLiteral("The DICOMDIR lists %1 file(s) that were refused and not opened:\n%2"))
        .arg(ids.size())
        .arg(lines.join(QLatin1Char('\n')));
}

void OpenProblems::addRefusedFileIDs(const CDicomDir& dir)
{
    tell(refusedFileIDsMessage(dir));
}

QString OpenProblems::whyUnreadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return LoadLocaleText(QStringLiteral("the file is missing"));
    if (info.isDir()) return LoadLocaleText(QStringLiteral("it is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadLocaleText(QStringLiteral("the file cannot be opened (%1)")).arg(file.errorString());
    const QByteArray start = file.read(132);
    file.close();
    if (start.isEmpty()) return LoadLocaleText(QStringLiteral("the file is empty"));
    const CStringA bytes(QFile::encodeName(info.absoluteFilePath()).constData());
    if (CDicomFile::IsEncryptedFile(bytes))
        return LoadLocaleText(QStringLiteral("it is protected by a password that was not given"));
    const bool marked = start.size() == 132 && start.mid(128, 4) == "DICM";
    CDicomHeader header;
    if (!header.ReadHeader(bytes, true))
        return marked ? LoadLocaleText(
                            QStringLiteral("its header is cut short or damaged (the file ends at byte %1)"))
                            .arg(info.size())
                      : LoadLocaleText(QStringLiteral("it is not a DICOM file"));
    if (!header.GetTag(0x7FE0, 0x0010)) return LoadLocaleText(QStringLiteral("it holds no image"));
    // The decoder's own words: an unsupported transfer syntax or sample layout, or damaged frames.
    CDicomFile dicom;
    if (dicom.ReadFile(bytes, true))
    {
        CStringA problem = dicom.GetDecodeProblem();
        if (problem.IsEmpty()) problem = dicom.UnsupportedPixelFeature();
        if (!problem.IsEmpty())
            return LoadLocaleText(QStringLiteral("its image could not be made: %1"))
                .arg(QString::fromUtf8(problem.GetString()));
    }
    return LoadLocaleText(QStringLiteral("its image could not be made"));
}

QString OpenProblems::whySeriesUnreadable(CDicomDirSeries* record)
{
    if (!record) return QString();
    const unsigned long files = record->GetFileCount();
    if (files == 0) return LoadLocaleText(QStringLiteral("it lists no files"));
    unsigned long missing = 0;
    QString firstPresent;
    const CStringA folder = record->GetPath();
    for (unsigned long i = 0; i < files; ++i)
    {
        // The path as the loader reads it; one that leaves the file set is empty, and counts as missing.
        const QString path =
            QFile::decodeName(QByteArray(CDicomSeries::GetRecordFilePath(record, folder, i).GetString()));
        if (!QFileInfo::exists(path))
            ++missing;
        else if (firstPresent.isEmpty())
            firstPresent = path;
    }
    if (missing == files)
        return files == 1 ? LoadLocaleText(QStringLiteral("its file is missing"))
                          : LoadLocaleText(QStringLiteral("its %1 files are missing")).arg(files);
    const QString reason = whyUnreadable(firstPresent);
    if (missing == 0) return QStringLiteral("%1 (%2)").arg(reason, QFileInfo(firstPresent).fileName());
    return LoadLocaleText(QStringLiteral("%1 of its %2 files are missing, and %3 (%4)"))
        .arg(missing)
        .arg(files)
        .arg(reason, QFileInfo(firstPresent).fileName());
}

QString OpenProblems::seriesName(CDicomDirSeries* record)
{
    if (!record) return QString();
    const QString number = QString::fromUtf8(record->GetSeriesNumber().GetString()).trimmed();
    const QString description = QString::fromUtf8(record->GetSeriesDescription().GetString()).trimmed();
    QString name = number.isEmpty() ? LoadLocaleText(QStringLiteral("A series"))
                                    : LoadLocaleText(QStringLiteral("Series %1")).arg(number);
    if (!description.isEmpty()) name += QStringLiteral(" (%1)").arg(description);
    return name;
}

QString OpenProblems::pendingMessage()
{
    return MessageOf(g_vProblems);
}
