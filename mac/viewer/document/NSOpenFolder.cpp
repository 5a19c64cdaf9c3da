/*
 * Lists the DICOM files of a folder by study or by series and lets the user open, preview, copy or
 * index them. On loading, the window gets a directory of the folder from the opening delegate and
 * gives it to the table's data source, which turns row numbers into patient, study and series
 * indexes by walking the records. The buttons ask that data source for the chosen row and look the
 * record up in the same directory. A row number holds for one mode only, so a change of mode
 * reloads the list and sets the buttons anew.
 */
#include "NSOpenFolder.h"

#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "ConformingCopyOffer.h"
#include "CopyQuestions.h"
#include "FileSetPath.h"
#include "FolderCopy.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSOpenPanel.h"
#include "NSPreviewSeries.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "OpeningDelegate.h"
#include "TreeDICOMDIR.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>

namespace
{
// An empty title must not be a null text, which the column would replace with its identifier.
const QStringList kStudyTitles = {QStringLiteral("Patient Name"),
                                  QStringLiteral("Study Description"),
                                  QStringLiteral("Study Date"),
                                  QStringLiteral("Number of series"),
                                  QStringLiteral(""),
                                  QStringLiteral("")};
// The cell lookup compares a column's title with these texts, so a title changed in one place must
// be changed in the other, or its column goes blank.
const QStringList kSeriesTitles = {QStringLiteral("Patient Name"), QStringLiteral("Study Description"),
                                   QStringLiteral("Study Date"),   QStringLiteral("Series Description"),
                                   QStringLiteral("Modality"),     QStringLiteral("Files")};

// Calls `visit` with the indexes of each row's records in row order until it answers false; series is
// -1 in study mode.
void ForEachRow(CDicomDir* dir, bool seriesMode,
                const std::function<bool(unsigned long, unsigned long, long)>& visit)
{
    // A null directory has no rows and null records are skipped, so rows number only what exists.
    // In series mode, with two series in the first study and three in the second, row 3 is series
    // index 1 of the second study.
    for (unsigned long p = 0; dir && p < dir->GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = dir->GetPatient(p);
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            if (!seriesMode)
            {
                if (!visit(p, s, -1)) return;
                continue;
            }
            for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
                if (study->GetSeries(r) && !visit(p, s, long(r))) return;
        }
    }
}

QString FileName(const CStringA& path)
{
    // Without a slash lastIndexOf gives -1 and the whole text is kept; A/B1 gives B1, and a path
    // that ends in a slash gives an empty name.
    const QString text = QFile::decodeName(QByteArray(path.GetString()));
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// ---- the list ----

void TableFolderContents::setDicomDir(CDicomDir* dir)
{
    dicomDir = dir;
    Reload();
}

void TableFolderContents::setMode(NSInteger mode)
{
    // The mode is stored before the reload because it decides how rows are counted, and the titles
    // are set before it because cells are looked up by title.
    tableMode = mode;
    if (tableView) tableView->setColumnTitles(mode == 0 ? kStudyTitles : kSeriesTitles);
    Reload();
}

void TableFolderContents::Reload()
{
    if (!tableView) return;
    tableView->reloadData();
    // A filled list starts with its first row chosen, so the buttons have a record to act on.
    if (count() > 0) tableView->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
}

NSIndexSet TableFolderContents::selectedRowIndexes() const
{
    return tableView ? tableView->selectedRowIndexes() : NSIndexSet();
}

NSInteger TableFolderContents::numberOfRowsInTableView(NSTableView*)
{
    NSInteger rows = 0;
    // The count uses the same walk as recordOfRow, so the two agree on which records are skipped.
    ForEachRow(dicomDir, tableMode != 0,
               [&](unsigned long, unsigned long, long)
               {
                   ++rows;
                   return true;
               });
    return rows;
}

bool TableFolderContents::recordOfRow(NSInteger row, unsigned long& patient, unsigned long& study,
                                      unsigned long& series) const
{
    NSInteger at = 0;
    bool found = false;
    ForEachRow(dicomDir, tableMode != 0,
               [&](unsigned long p, unsigned long s, long r)
               {
                   // The walk stops at the wanted row. A negative row or one past the end is never
                   // met, so the answer is false and the caller's indexes stay unchanged. In study
                   // mode series is set to 0.
                   if (at++ != row) return true;
                   patient = p, study = s, series = r < 0 ? 0 : (unsigned long)r;
                   found = true;
                   return false;
               });
    return found;
}

QVariant TableFolderContents::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column,
                                                                      NSInteger row)
{
    unsigned long p = 0, s = 0, r = 0;
    if (!column || !recordOfRow(row, p, s, r)) return QString();
    // recordOfRow has answered true, so the directory, the patient and the study exist, and in
    // series mode the series too; they are used without further tests.
    CDicomDirPatient* patient = dicomDir->GetPatient(p);
    CDicomDirStudy* study = patient->GetStudy(s);
    CDicomDirSeries* series = tableMode != 0 ? study->GetSeries(r) : nullptr;
    const NSString& title = column->title();
    // Texts are decoded with the character set their records carry.
    if (title == QLatin1String("Patient Name"))
        return TreeDICOMDIR::recordText(patient->GetPatientName(), patient, "PN");
    // No series means study mode. In series mode the study's description and date are read from
    // the series record instead, with that record's character set.
    if (!series)
    {
        if (title == QLatin1String("Study Description"))
            return TreeDICOMDIR::recordText(study->GetStudyDescription(), study, "LO");
        if (title == QLatin1String("Study Date"))
            return TreeDICOMDIR::recordText(study->GetStudyDate(), study, "DA");
        if (title == QLatin1String("Number of series")) return QString::number(study->GetSeriesCount());
        // The columns with empty titles end here and stay blank.
        return QString();
    }
    if (title == QLatin1String("Study Description"))
        return TreeDICOMDIR::recordText(series->GetStudyDescription(), series, "LO");
    if (title == QLatin1String("Study Date"))
        return TreeDICOMDIR::recordText(series->GetStudyDate(), series, "DA");
    if (title == QLatin1String("Series Description"))
        return TreeDICOMDIR::recordText(series->GetSeriesDescription(), series, "LO");
    if (title == QLatin1String("Modality"))
        return TreeDICOMDIR::recordText(series->GetModality(), series, "CS");
    if (title == QLatin1String("Files")) return QString::number(series->GetFileCount());
    return QString();
}

// ---- the window ----

NSOpenFolder::NSOpenFolder(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSOpenFolder::~NSOpenFolder()
{
    // The data source is a member of this object, so a table that lives longer must not keep
    // pointing to it.
    if (auto* table = outlet<NSTableView>("tableView")) table->setDataSource(nullptr);
}

OpeningDelegate* NSOpenFolder::Opener() const
{
    // An opener set on this window goes before the current one. Both can be null, so callers test
    // the result.
    return m_opener ? m_opener : OpeningDelegate::current();
}

void NSOpenFolder::setFolderName(const NSString& folder)
{
    // File names such as DICOMDIR are appended directly to folderName, so it must end in exactly
    // the one slash added here when missing.
    folderName = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void NSOpenFolder::windowDidLoad()
{
    if (OpeningDelegate* opener = Opener()) pDicomDir = opener->createDICOMDIRFromPath(folderName);
    auto* combo = outlet<QComboBox>("comboMode");
    auto* table = outlet<NSTableView>("tableView");
    // Done before the change signal is connected further down, so it does not run onModeChanged
    // while the table is still being set up.
    if (combo) combo->setCurrentIndex(0);
    m_table.setTableView(table);
    if (table)
    {
        table->setDataSource(&m_table);
        table->setSelectionDidChangeAction([this] { onTableSelectionChanged(); });
        // Every column title stays whole ("Study Description"), and the values use the room that is left.
        table->setSizesColumnsToFitContents(true);
    }
    // Both calls reload the table, so its data source must be in place by now; setMode also sets
    // the column titles.
    m_table.setDicomDir(pDicomDir);
    m_table.setMode(combo ? combo->currentIndex() : 0);

    const std::pair<const char*, void (NSOpenFolder::*)()> actions[] = {
        {"buttonOpen", &NSOpenFolder::onButtonOpen},
        {"buttonPreview", &NSOpenFolder::onButtonPreview},
        {"buttonCopyToFolder", &NSOpenFolder::onButtonCopyToFolder},
        {"buttonCreateDICOMDIR", &NSOpenFolder::onButtonCreateDICOMDIR},
        {"buttonHelp", &NSOpenFolder::onButtonHelp},
        {"buttonClose", &NSOpenFolder::onButtonClose},
    };
    // A button that the window does not have is skipped. The capture names action anew because
    // lambdas could not capture a structured binding directly before C++20.
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
    if (combo)
        QObject::connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { onModeChanged(); });
    enableButtons();
}

void NSOpenFolder::enableButtons()
{
    // Opening and copying work on a whole study or on one series, but a preview needs a single
    // series and stays disabled in mode 0.
    const bool chosen = pDicomDir && m_table.count() > 0 && m_table.selectedRowIndexes().count() > 0;
    if (auto* b = outlet<QPushButton>("buttonOpen")) b->setEnabled(chosen);
    if (auto* b = outlet<QPushButton>("buttonCopyToFolder")) b->setEnabled(chosen);
    if (auto* b = outlet<QPushButton>("buttonPreview")) b->setEnabled(chosen && m_table.getMode() != 0);
}

void NSOpenFolder::onModeChanged()
{
    auto* combo = outlet<QComboBox>("comboMode");
    m_table.setMode(combo ? combo->currentIndex() : 0);
    enableButtons();
}

bool NSOpenFolder::ChosenRow(unsigned long& patient, unsigned long& study, unsigned long& series) const
{
    const NSIndexSet rows = m_table.selectedRowIndexes();
    if (!pDicomDir || rows.count() == 0) return false;
    // With several rows chosen, the last one counts.
    return m_table.recordOfRow(NSInteger(rows.lastIndex()), patient, study, series);
}

void NSOpenFolder::onButtonOpen()
{
    unsigned long p = 0, s = 0, r = 0;
    OpeningDelegate* opener = Opener();
    if (!opener || !ChosenRow(p, s, r)) return;
    NSIndexSet indexes;
    if (m_table.getMode() == 0)
    {
        CDicomDirStudy* study = pDicomDir->GetPatient(p)->GetStudy(s);
        // In mode 0 the whole study is opened: three series give the indexes 0, 1 and 2. A study
        // without series leaves the set empty and nothing is opened.
        for (unsigned long i = 0; i < study->GetSeriesCount(); ++i)
            indexes.addIndex(i);
    }
    else
        indexes.addIndex(r);
    if (indexes.count() > 0)
        opener->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(pDicomDir, p, s, indexes);
}

void NSOpenFolder::onButtonPreview()
{
    unsigned long p = 0, s = 0, r = 0;
    // For a study row the series index 0 is only a filler, so mode 0 must stop here or the first
    // series would be previewed.
    if (m_table.getMode() == 0 || !ChosenRow(p, s, r)) return;
    CDicomDirSeries* series = pDicomDir->GetSeries(p, s, r);
    if (!series) return;
    NSPreviewSeries::runAsSheet(window(), pDicomDir->GetPassword(),
                                [series](NSPreviewSeries& preview)
                                { preview.initWithDicomDirSeries(series); });
}

void NSOpenFolder::onButtonCopyToFolder()
{
    unsigned long p = 0, s = 0, r = 0;
    if (!ChosenRow(p, s, r)) return;
    const bool studyMode = m_table.getMode() == 0;
    CDicomDirStudy* study = pDicomDir->GetPatient(p)->GetStudy(s);
    std::vector<CDicomDirSeries*> series;
    // Mode 0 takes each series record of the study, the other mode only the one at index r; null
    // records are left out.
    for (unsigned long i = 0; i < study->GetSeriesCount(); ++i)
        if (CDicomDirSeries* record = study->GetSeries(i); record && (studyMode || i == r))
            series.push_back(record);
    if (series.empty()) return;

    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Folder"));
    if (panel.runModal() != NSModalResponseOK || panel.URL().isEmpty()) return;

    // Each series goes into a numbered folder of its own, its files numbered in it, so that the
    // destination's DICOMDIR names them as DICOM allows; the copies are written under temporary names
    // and renamed over what was there (after the replace question), so a failed one loses nothing.
    CopyToFolderJob job;
    job.source = QFile::encodeName(folderName).toStdString();
    job.destination = QFile::encodeName(panel.URL().toLocalFile()).toStdString();
    if (!job.destination.empty() && job.destination.back() != '/') job.destination += '/';
    int n = 0;
    for (CDicomDirSeries* record : series)
    {
        // n counts the copied series, not their place in the study: a single series chosen at
        // index 4 still goes to SE0001/.
        const QString subfolder = QString::asprintf("SE%04d/", ++n);
        for (unsigned long i = 0; i < record->GetFileCount(); ++i)
        {
            // names and targets run side by side, one entry in each per file. A record without a
            // file name gets an empty target, which keeps the positions matched, and its number
            // stays unused.
            job.names.push_back(record->GetFileName(i).GetString());
            const QString name = FileName(record->GetFileName(i));
            const QString numbered = QString::fromLatin1(FileSetPath::NumberedFileID(i + 1).GetString());
            job.targets.push_back(name.isEmpty() ? std::string()
                                                 : QFile::encodeName(subfolder + numbered).toStdString());
        }
    }
    // The questions and the index writer below must be in the job before CopyToFolder runs it.
    AskCopyQuestions(job);
    // The DICOMDIR indexes the numbered folders the copies went to.
    job.writeIndex = [](const std::string& destination)
    {
        return NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(
            QFile::decodeName(QByteArray::fromStdString(destination + "/")), false, true);
    };

    switch (CopyToFolder(job).result)
    {
    case CopyToFolderResult::SameFolder:
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("The source and the destination folders are the same")));
        break;
    case CopyToFolderResult::Canceled:
        break;
    case CopyToFolderResult::Copied:
        NSUtilities::showInformationMessage(
            studyMode ? LoadLocaleText(QStringLiteral("The study was copied successfully!"))
                      : LoadLocaleText(QStringLiteral("The series was copied successfully!")));
        break;
    // Both outcomes share one message; for a study it speaks of some series, as others may have
    // been copied.
    case CopyToFolderResult::NoDestination:
    case CopyToFolderResult::Failed:
        NSUtilities::showWarningMessage(studyMode
                                            ? QStringLiteral("Some series were not copied!")
                                            : LoadLocaleText(QStringLiteral("The series was not copied!")));
        break;
    }
}

void NSOpenFolder::onButtonCreateDICOMDIR()
{
    if (!pDicomDir) return;
    const CStringA folder(QFile::encodeName(folderName).constData());
    pDicomDir->SetPath(folder);
    const std::string dicomdir = QFile::encodeName(folderName + QStringLiteral("DICOMDIR")).toStdString();
    const std::string old = QFile::encodeName(folderName + QStringLiteral("DICOMDIR.old")).toStdString();
    QString success = LoadLocaleText(QStringLiteral("The DICOMDIR was created successfully."));
    // Tested before a file is written, so with no patients an existing DICOMDIR and DICOMDIR.old
    // stay as they are.
    if (pDicomDir->GetPatientCount() == 0)
    {
        NSUtilities::showWarningMessage(
            LoadLocaleText(QStringLiteral("Nothing to do.\r\nThere are no DICOM files in this folder.")));
        return;
    }
    if (QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(dicomdir))))
    {
        // The old one is kept beside the new one; a copy over the previous keeper never loses it half way.
        if (CopyFileReplacing(dicomdir, old))
            success = LoadLocaleText(
                QStringLiteral("The DICOMDIR was created successfully.\r\nThe old DICOMDIR has been "
                               "renamed to DICOMDIR.old."));
    }
    // The files keep their names; the message says which of them a strict reader may refuse.
    CDicomDirWriteReport report;
    if (CDicomDir::CreateDICOMDIRFile(*pDicomDir, true, &report))
    {
        // Success has two forms: without listed names the plain message is shown, otherwise the
        // same text goes to TellDicomdirWritten together with the report.
        if (report.m_vNonConformingNames.empty())
            NSUtilities::showInformationMessage(success);
        else
            TellDicomdirWritten(*pDicomDir, report, success, QString());
    }
    else
        NSUtilities::showWarningMessage(QStringLiteral("The DICOMDIR file could not be created"));
}

void NSOpenFolder::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_folder"));
}

void NSOpenFolder::onButtonClose()
{
    close();
}

void NSOpenFolder::windowWillClose()
{
    // The run is stopped only if this window is the modal one, so closing it at another time
    // leaves another window's run alone.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(1);
}

NSModalResponse NSOpenFolder::runModal()
{
    QWidget* w = window();
    if (!w) return 1;
    // Returns once windowWillClose has stopped the run. The answer is 1 in each case, even without
    // a window, so it does not tell the caller what was done.
    NSApp->runModalForWindow(w);
    return 1;
}
