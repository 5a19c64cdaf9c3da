/*
 * Lets the user go from a study in the tree to a series in the table and hands the picked record
 * back through pDicomDirSeries. windowDidLoad clears old results, fills the tree and selects the
 * first study before it installs the selection callbacks. A tree change reloads the table and
 * drops its selection, then runs tableSelectionChanged, which rebuilds the picture and the
 * buttons. ChosenSeries works out the series anew from selectedStudy and the table row whenever
 * one is needed. closeCode has to be set before close(), because windowWillClose passes it on to
 * the modal loop.
 */
#include "NSSelectSeriesFromDICOMDIR.h"

#include "CDicomDir.h"
#include "CDicomFile.h"
#include "CopyQuestions.h"
#include "DicomImage.h"
#include "FolderCopy.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSHelpManager.h"
#include "NSImage.h"
#include "NSOpenPanel.h"
#include "NSOutlineView.h"
#include "NSPreviewSeries.h"
#include "NSTableView.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PanelPreview.h"
#include "PlatformShims.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace
{
// A picture of the main bundle's resources, or null when it is missing.
std::unique_ptr<NSImage> BundleImage(const QString& name)
{
    const QString path = NSBundle::mainBundle().pathForResource_ofType(name, QStringLiteral("png"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    return std::unique_ptr<NSImage>(
        NSImage::initWithData(NSData::dataWithBytes_length(bytes.constData(), size_t(bytes.size()))));
}
} // namespace

NSSelectSeriesFromDICOMDIR::NSSelectSeriesFromDICOMDIR(NSString nibName)
    : NSWindowController(std::move(nibName))
{
}

NSSelectSeriesFromDICOMDIR::~NSSelectSeriesFromDICOMDIR()
{
    // Both views were given the address of a member of this object. Detaching them here keeps a
    // view that is still alive from asking a destroyed source.
    if (auto* outline = outlet<NSOutlineView>("outlineView")) outline->setDataSource(nullptr);
    if (auto* table = outlet<NSTableView>("tableView")) table->setDataSource(nullptr);
    delete imageDicom;
}

void NSSelectSeriesFromDICOMDIR::EnableButtons(bool on)
{
    // Cancel and Help are not in this list, so the user can still leave the panel when no series
    // is chosen.
    for (const char* name : {"buttonOK", "buttonPreview", "buttonCopyToFolder"})
        if (auto* button = outlet<QPushButton>(name)) button->setEnabled(on);
}

void NSSelectSeriesFromDICOMDIR::ShowPicture(const NSImage* image)
{
    auto* cell = outlet<QLabel>("viewImage");
    if (!cell) return;
    ShowFittedPicture(cell, image);
    // Tests and the layout read which picture is shown.
    cell->setProperty("shownImage", QVariant::fromValue(static_cast<const void*>(image)));
}

void NSSelectSeriesFromDICOMDIR::windowDidLoad()
{
    // A load starts with no result, so a panel closed without OK reports 0 and a null series.
    closeCode = 0;
    pDicomDirSeries = nullptr;
    EnableButtons(false);
    delete imageDicom;
    imageDicom = nullptr;
    imageStop = BundleImage(QStringLiteral("stop"));
    imageDenied = BundleImage(QStringLiteral("denied"));
    ShowPicture(imageStop.get());

    auto* outline = outlet<NSOutlineView>("outlineView");
    auto* table = outlet<NSTableView>("tableView");
    // Patients and studies only, whatever the tree showed before.
    m_tree.setDICOMDIR_ShowSeries_ShowFiles(pDicomdir, false, false);
    if (outline)
    {
        outline->setDataSource(&m_tree);
        outline->reloadData();
        // Row 0 is expanded together with its children, so that the studies below it become rows;
        // rowForItem further down finds an item only when it is on show.
        NSObject* root = outline->itemAtRow(0);
        if (root && outline->isExpandable(root)) outline->expandItem(root, true);
    }
    if (table) table->setDataSource(&m_table);

    const std::pair<const char*, void (NSSelectSeriesFromDICOMDIR::*)()> actions[] = {
        {"buttonOK", &NSSelectSeriesFromDICOMDIR::onButtonOK},
        {"buttonCancel", &NSSelectSeriesFromDICOMDIR::onButtonCancel},
        {"buttonPreview", &NSSelectSeriesFromDICOMDIR::onButtonPreviewSeries},
        {"buttonCopyToFolder", &NSSelectSeriesFromDICOMDIR::onButtonCopyToFolder},
        {"buttonHelp", &NSSelectSeriesFromDICOMDIR::onButtonHelp},
        {"buttonImageEnabled", &NSSelectSeriesFromDICOMDIR::onButtonImageEnebled},
    };
    // The capture copies the member pointer into the lambda, since the loop variable is gone by
    // the time a click arrives. onButtonOK is virtual, so a call through this pointer reaches a
    // derived class's override.
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QAbstractButton>(name))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });

    // The selection callbacks are not installed yet, so selecting the row here triggers nothing
    // and treeSelectionChanged is called by hand to fill the table once.
    selectedStudy = m_tree.firstStudy();
    if (outline && selectedStudy)
    {
        const NSInteger row = outline->rowForItem(selectedStudy.get());
        if (row >= 0)
            outline->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(row)),
                                                           false);
        treeSelectionChanged();
    }
    // From here on the user's choices drive the two lists.
    if (outline) outline->setSelectionDidChangeAction([this] { treeSelectionChanged(); });
    if (table) table->setSelectionDidChangeAction([this] { tableSelectionChanged(); });
}

void NSSelectSeriesFromDICOMDIR::treeSelectionChanged()
{
    auto* outline = outlet<NSOutlineView>("outlineView");
    auto* table = outlet<NSTableView>("tableView");
    NSObject* item =
        outline && outline->selectedRow() >= 0 ? outline->itemAtRow(outline->selectedRow()) : nullptr;
    // When the selected item yields no study, the table is emptied but selectedStudy keeps its
    // last value. It is therefore usable only together with a selected table row, which
    // ChosenSeries and onButtonOK both check.
    const std::shared_ptr<NSStudyNode> study = m_tree.studyNodeOfItem(item);
    if (study)
    {
        selectedStudy = study;
        m_table.setStudyNode_ofDICOMDIR(study, pDicomdir);
    }
    else
        m_table.setStudyNode_ofDICOMDIR(nullptr, nullptr);
    if (table)
    {
        // Row numbers are only meaningful within one study: a selection left at row 2 would now
        // mean the third series of the new study. The selection is therefore cleared after the
        // reload.
        table->reloadData();
        table->deselectAll();
    }
    // Called directly so that picture and buttons follow even if clearing the selection sent no
    // notice.
    tableSelectionChanged();
}

CDicomDirSeries* NSSelectSeriesFromDICOMDIR::ChosenSeries() const
{
    auto* table = outlet<NSTableView>("tableView");
    const NSTreeContent* content = selectedStudy ? selectedStudy->getContent() : nullptr;
    if (!table || !content || !pDicomdir || table->selectedRow() < 0) return nullptr;
    // The tree node holds indices and not pointers, and the table row is used as the series index.
    // With nPatient 1, nStudy 0 and row 2 this gives GetPatient(1), GetStudy(0), GetSeries(2). The
    // table must therefore list the series in directory order; sorting its rows would return the
    // wrong series.
    CDicomDirPatient* patient = pDicomdir->GetPatient(content->nPatient);
    CDicomDirStudy* study = patient ? patient->GetStudy(content->nStudy) : nullptr;
    return study ? study->GetSeries((unsigned long)table->selectedRow()) : nullptr;
}

void NSSelectSeriesFromDICOMDIR::tableSelectionChanged()
{
    delete imageDicom;
    imageDicom = nullptr;
    auto* table = outlet<NSTableView>("tableView");
    if (!table || table->selectedRow() < 0)
    {
        ShowPicture(imageStop.get());
        EnableButtons(false);
        return;
    }
    CDicomDirSeries* series = ChosenSeries();
    // The buttons are set before the check box is looked at, so switching pictures off does not
    // block OK, preview or copying.
    EnableButtons(series != nullptr);
    auto* box = outlet<QCheckBox>("buttonImageEnabled");
    if (!box || !box->isChecked()) return;
    if (series && series->GetFileCount() > 0)
    {
        const CStringA folder = series->GetPath();
        // Folder and name are joined with nothing in between, so the separator must already be
        // part of one of them: "/cd/A/" and "IM1" give "/cd/A/IM1". Without a folder the record's
        // own full path is used.
        const CStringA path = folder.IsEmpty() ? series->GetPathFileName(0) : folder + series->GetFileName(0);
        // Files of a protected set are decrypted with its password; plain files are read as they are.
        std::unique_ptr<CDicomFile> file(ReadFileForPicture(path, pDicomdir->GetPassword()));
        // The image is kept after the file object is released at the end of this block. This class
        // owns it and deletes it at the next selection change, window load or destruction.
        if (file) imageDicom = DicomImage::getImage_ofFile(0, file.get());
    }
    ShowPicture(imageDicom ? imageDicom : imageStop.get());
}

void NSSelectSeriesFromDICOMDIR::onButtonImageEnebled()
{
    // Switching on repeats the selection step, which loads the picture. Switching off only changes
    // what is shown; a loaded imageDicom stays in memory until the next selection change.
    auto* box = outlet<QCheckBox>("buttonImageEnabled");
    if (box && box->isChecked())
        tableSelectionChanged();
    else
        ShowPicture(imageDenied.get());
}

void NSSelectSeriesFromDICOMDIR::onButtonPreviewSeries()
{
    CDicomDirSeries* series = ChosenSeries();
    if (!series) return;
    // A series from ChosenSeries implies that pDicomdir is set, so the password can be read
    // without another check.
    NSPreviewSeries::runAsSheet(window(), pDicomdir->GetPassword(),
                                [series](NSPreviewSeries& preview) { preview.initWithDicomDirSeries(series); });
}

void NSSelectSeriesFromDICOMDIR::onButtonCopyToFolder()
{
    auto* table = outlet<NSTableView>("tableView");
    // The study is looked up here and not through ChosenSeries, because copying takes all selected
    // rows and ChosenSeries answers for one.
    const NSTreeContent* content = selectedStudy ? selectedStudy->getContent() : nullptr;
    CDicomDirPatient* patient = content && pDicomdir ? pDicomdir->GetPatient(content->nPatient) : nullptr;
    CDicomDirStudy* study = patient ? patient->GetStudy(content->nStudy) : nullptr;
    if (!study || !table) return;

    NSOpenPanel panel = NSUtilities::folderPanel(QStringLiteral("Select Destination Folder"), true);
    if (panel.runModal() != NSModalResponseOK) return;

    CopyToFolderJob job;
    job.source = pDicomdir->GetPath().GetString();
    job.destination = QFile::encodeName(panel.URL().toLocalFile()).toStdString();
    // The destination is made to end in a slash, so "/out" becomes "/out/" and "/out/" stays as it
    // is.
    if (!job.destination.empty() && job.destination.back() != '/') job.destination += '/';
    // The files of all selected series go into one flat list: two series with 3 and 2 files give 5
    // names. A row without a series is skipped.
    for (NSUInteger row : table->selectedRowIndexes())
        if (CDicomDirSeries* series = study->GetSeries((unsigned long)row))
            for (unsigned long i = 0; i < series->GetFileCount(); ++i)
                job.names.push_back(series->GetFileName(i).GetString());
    AskCopyQuestions(job);
    // The new DICOMDIR indexes the subfolders the copies went to.
    job.writeIndex = [](const std::string& folder)
    {
        return NSUtilities::createDICOMDIRAtPath_inUpperLevel_useSubfolders(
            QFile::decodeName(QByteArray::fromStdString(folder + "/")), false, true);
    };

    // A cancelled copy ends without a message, while a missing destination is reported like a
    // failed copy.
    switch (CopyToFolder(job).result)
    {
    case CopyToFolderResult::SameFolder:
        ShowPanelAlert(QStringLiteral("The selected folder could not be used"),
                       LoadLocaleText(QStringLiteral("The source and the destination folders are the same.")),
                       NSAlertStyleWarning, {QStringLiteral("OK")});
        break;
    case CopyToFolderResult::Canceled:
        break;
    case CopyToFolderResult::Copied:
        NSUtilities::showInformationMessage(QStringLiteral("The series was copied successfully!"));
        break;
    case CopyToFolderResult::NoDestination:
    case CopyToFolderResult::Failed:
        NSUtilities::showWarningMessage(QStringLiteral("Some series/files were not copied!"));
        break;
    }
}

void NSSelectSeriesFromDICOMDIR::onButtonOK()
{
    auto* table = outlet<NSTableView>("tableView");
    // OK without a selected row is treated as Cancel, so the caller gets 0 and a null series.
    if (!table || table->selectedRow() < 0 || !selectedStudy)
    {
        onButtonCancel();
        return;
    }
    pDicomDirSeries = ChosenSeries();
    closeCode = 1;
    close();
}

void NSSelectSeriesFromDICOMDIR::onButtonCancel()
{
    closeCode = 0;
    pDicomDirSeries = nullptr;
    close();
}

void NSSelectSeriesFromDICOMDIR::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_series"));
}

void NSSelectSeriesFromDICOMDIR::windowWillClose()
{
    // Closing ends the modal loop only when this window is the one running it; otherwise another
    // window's loop would be stopped.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSSelectSeriesFromDICOMDIR::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
