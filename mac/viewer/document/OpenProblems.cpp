#include "OpenProblems.h"

#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomHeader.h"
#include "CDicomSeries.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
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
// Every skipped file of the folders opened in the scope, "name: why".
QStringList g_vSkipped;

// A long list is cut: the message must fit on the screen.
constexpr size_t kShownProblems = 20;

// The length the file's last Pixel Data element claims and the bytes of it the file holds, when the
// file ends inside it (the header reader then drops the element as if there were none); false otherwise.
bool PixelDataCutShort(const QString& path, quint64& claimed, quint64& present)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    static const QByteArray tag("\xE0\x7F\x10\x00", 4);
    for (qsizetype at = bytes.lastIndexOf(tag); at >= 132; at = bytes.lastIndexOf(tag, at - 1))
    {
        const auto u32 = [&bytes](qsizetype i)
        {
            return quint64(quint8(bytes[i])) | quint64(quint8(bytes[i + 1])) << 8 |
                   quint64(quint8(bytes[i + 2])) << 16 | quint64(quint8(bytes[i + 3])) << 24;
        };
        if (at + 8 > bytes.size()) continue;
        const QByteArray vr = bytes.mid(at + 4, 2);
        const bool explicitVR =
            vr == "OB" || vr == "OW" || vr == "OF" || vr == "OD" || vr == "OL" || vr == "OV" || vr == "UN";
        const qsizetype lengthAt = explicitVR ? at + 8 : at + 4;
        if (lengthAt + 4 > bytes.size()) continue;
        const quint64 length = u32(lengthAt);
        // Encapsulated pixel data is held against the lengths of its items, up to its delimiter.
        if (length == 0xFFFFFFFFu)
        {
            for (quint64 item = quint64(lengthAt + 4); item + 8 <= quint64(bytes.size());)
            {
                const quint64 itemLength = u32(qsizetype(item + 4));
                if (u32(qsizetype(item)) != 0xE000FFFEu) return false;
                if (item + 8 + itemLength > quint64(bytes.size()))
                {
                    claimed = itemLength;
                    present = quint64(bytes.size()) - item - 8;
                    return true;
                }
                item += 8 + itemLength;
            }
            return false;
        }
        const quint64 start = quint64(lengthAt + 4);
        if (start + length <= quint64(bytes.size())) return false;
        claimed = length;
        present = quint64(bytes.size()) - start;
        return true;
    }
    return false;
}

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

// The skipped files in a window of their own, one a line, to read or copy.
void ShowSkippedList(const QStringList& lines)
{
    QDialog window;
    window.setObjectName(QStringLiteral("SkippedFilesWindow"));
    window.setWindowTitle(LoadLocaleText(QStringLiteral("Skipped Files")));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(LoadLocaleText(QStringLiteral("These files were not opened:"))));
    auto* list = new QPlainTextEdit(lines.join(QLatin1Char('\n')));
    list->setObjectName(QStringLiteral("skippedFiles"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setMinimumSize(480, 240);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close =
        buttons->addButton(LoadLocaleText(QStringLiteral("Close")), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("buttonClose"));
    QObject::connect(close, &QPushButton::clicked, &window, [] { NSApp->stopModalWithCode(1); });
    layout->addWidget(buttons);
    NSApp->runModalForWindow(&window);
    window.hide();
}

// The message, and with skipped files a second button that lists them.
void Show(const QString& message, const QStringList& skipped)
{
    if (skipped.isEmpty())
    {
        NSUtilities::showWarningMessage(message);
        return;
    }
    NSAlert alert;
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.addButtonWithTitle(LoadLocaleText(QStringLiteral("Show List...")));
    alert.setMessageText(message);
    alert.setAlertStyle(NSAlertStyleWarning);
    alert.setIconPath(
        NSBundle::mainBundle().pathForResource_ofType(QStringLiteral("warning-icon"), QStringLiteral("png")));
    alert.setWindowTitle(g_nsApplication);
    if (alert.runModal() == NSAlertSecondButtonReturn) ShowSkippedList(skipped);
}

void Keep(Problem problem)
{
    if (g_nScopes > 0)
    {
        g_vProblems.push_back(std::move(problem));
        return;
    }
    const QStringList skipped = std::move(g_vSkipped);
    g_vSkipped.clear();
    Show(MessageOf({std::move(problem)}), skipped);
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
    const QStringList skipped = std::move(g_vSkipped);
    g_vSkipped.clear();
    Show(MessageOf(problems), skipped);
}

void OpenProblems::addSkippedFiles(const QString& folder, const QStringList& paths)
{
    if (paths.isEmpty()) return;
    // Counted by reason, the commonest first; the list names each file.
    std::map<QString, int> reasons;
    QStringList lines;
    for (const QString& path : paths)
    {
        const QString why = whyUnreadable(path);
        ++reasons[why];
        lines << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why);
    }
    std::vector<std::pair<int, QString>> counted;
    for (const auto& [why, n] : reasons)
        counted.emplace_back(n, why);
    std::stable_sort(counted.begin(), counted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList parts;
    for (const auto& [n, why] : counted)
        parts << LoadLocaleText(QStringLiteral("%1 because %2")).arg(n).arg(why);
    g_vSkipped << lines;
    Keep(
        {LoadLocaleText(QStringLiteral("%1 file(s) in \"%2\" were skipped: %3. \"Show List...\" names them."))
             .arg(paths.size())
             .arg(folder, parts.join(QStringLiteral("; "))),
         QString()});
}

QStringList OpenProblems::pendingSkippedFiles()
{
    return g_vSkipped;
}

bool OpenProblems::inScope()
{
    return g_nScopes > 0;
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
    quint64 claimed = 0, present = 0;
    if (PixelDataCutShort(path, claimed, present))
        return LoadLocaleText(
                   QStringLiteral("its pixel data is cut short (the file holds %1 of its %2 bytes)"))
            .arg(present)
            .arg(claimed);
    // The header read stops before the pixel data: whether there is any, and why it gives no image, is
    // the whole read's to say, in the decoder's own words (an unsupported transfer syntax or sample
    // layout, sizes the data does not hold, damaged frames).
    // Read as the series read their files, so that the reason is the one they met.
    CDicomFile dicom;
    if (dicom.ReadFileDeferringPixels(bytes))
    {
        if (!dicom.GetTag(0x7FE0, 0x0010) && !dicom.GetPixelDataLocation().found)
            return LoadLocaleText(QStringLiteral("it holds no image"));
        dicom.GetImage(0);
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
