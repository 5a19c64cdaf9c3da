/*
 * Lets the user pick one series in a tree of patients, studies and series, and open all of it or a
 * selection of its files. The selection in the outline sets the node and record that the rest
 * works on, and enableControls then refreshes the radios, number fields, memory estimate and
 * picture from that record. On opening, the typed numbers are checked first, then a scratch tree
 * holding the chosen series is cut down and passed to the opening delegate, so the listed tree
 * keeps its files; opening all passes the listed tree itself. Opening leaves the window up, and a
 * modal run ends when the window closes.
 */
#include "NSOpenRange.h"

#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "DicomImage.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSImage.h"
#include "NSOutlineView.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "OpeningDelegate.h"
#include "PanelPreview.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace
{
// The position in this array is the choice number used by choice(), SetChoice() and
// calculateMemRequired(): 0 range, 1 sub-series, 2 subset, 3 all. enableControls also relies on
// the last entry being the one that suits a series of a single file, so reorder them together.
const char* const kRadios[] = {"radioOpenRange", "radioOpenSubSeries", "radioOpenSubset", "radioOpenAll"};
const char* const kRangeCaptions[] = {"staticRange1", "staticRange2", "staticRange3", "staticRange4"};
const char* const kRangeFields[] = {"textFieldRange1", "textFieldRange2", "textFieldRange3"};
const char* const kSubSeriesCaptions[] = {"staticSubSeries1", "staticSubSeries2", "staticSubSeries3",
                                          "staticSubSeries4"};
const char* const kSubSeriesFields[] = {"textFieldSubSeries1", "textFieldSubSeries2"};
const char* const kSubsetCaptions[] = {"staticSubSet1", "staticSubSet2"};
const char* const kSubsetFields[] = {"textFieldSubSet"};

const QString kNumberOfFiles = LocaleKey(QStringLiteral("Please select the number of files"));

QString Megabytes(double value)
{
    return QString::asprintf("%.2fMB", value);
}
} // namespace

NSOpenRange::NSOpenRange(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSOpenRange::~NSOpenRange()
{
    // The outline holds a plain pointer to m_tree, which is destroyed before the base class part
    // of this object, so it is detached first.
    if (auto* outline = outlet<NSOutlineView>("outlineView")) outline->setDataSource(nullptr);
    // Only the picture made from a file is owned here; the stop and denied pictures come from
    // NSImage::imageNamed and are not deleted.
    delete imageDicom;
}

OpeningDelegate* NSOpenRange::Opener() const
{
    return m_opener ? m_opener : OpeningDelegate::current();
}

void NSOpenRange::ShowPicture(const NSImage* image, const char* kind)
{
    auto* view = outlet<QLabel>("viewImage");
    if (!view) return;
    ShowFittedPicture(view, image);
    // The kind of picture ("file", "stop" or "denied") is kept on the label as a property, so it
    // can be told without comparing images.
    view->setProperty("shownPicture", QString::fromLatin1(kind));
}

void NSOpenRange::ShowMemoryAvailable()
{
    if (auto* field = outlet<QLineEdit>("textFieldMemoryAvailable"))
        field->setText(QString::asprintf("%0.2lf MB", NSUtilities::getAvailableMemory()));
}

int NSOpenRange::FieldValue(const char* name) const
{
    // Read as a whole number the way a text field's intValue reads: leading digits with a sign, else 0.
    auto* field = outlet<QLineEdit>(name);
    if (!field) return 0;
    const QString text = field->text().trimmed();
    int i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    bool ok = false;
    // The conversion fails on no digits, as with an empty field or a lone "-", and on a number too
    // long for 64 bits; both give 0. Text after the leading digits is dropped, so "12-3" reads as
    // 12.
    const long long value = text.left(i).toLongLong(&ok);
    if (!ok) return 0;
    // A number that fits 64 bits but not an int is pinned to the nearest limit: 99999999999
    // becomes 2147483647.
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void NSOpenRange::SetFieldValue(const char* name, long value)
{
    if (auto* field = outlet<QLineEdit>(name)) field->setText(QString::number(value));
}

void NSOpenRange::windowDidLoad()
{
    closeCode = 0;
    auto* outline = outlet<NSOutlineView>("outlineView");
    // The tree is filled before the outline gets it as data source, so that reloadData finds the
    // patients, studies and series in place.
    m_tree.setDICOMDIR_ShowSeries_ShowFiles(pDicomdir, true, false);
    if (outline)
    {
        outline->setDataSource(&m_tree);
        outline->reloadData();
    }
    // The load resets what an earlier one may have left: the owned picture, the selected node and
    // its record. Open stays disabled until a series is found.
    delete imageDicom;
    imageDicom = nullptr;
    imageStop = NSImage::imageNamed(QStringLiteral("stop"));
    imageDenied = NSImage::imageNamed(QStringLiteral("denied"));
    ShowPicture(imageDenied, "denied");
    pSeries = nullptr;
    selectedSeries.reset();
    if (auto* open = outlet<QPushButton>("buttonOpen")) open->setEnabled(false);

    const std::pair<const char*, void (NSOpenRange::*)()> actions[] = {
        {"radioOpenRange", &NSOpenRange::onRadioOpenRange},
        {"radioOpenSubSeries", &NSOpenRange::onRadioOpenSubSeries},
        {"radioOpenSubset", &NSOpenRange::onRadioOpenSubset},
        {"radioOpenAll", &NSOpenRange::onRadioOpenAll},
        {"checkBoxImageEnabled", &NSOpenRange::onCheckBoxImageEnabled},
        {"checkBoxCalculateMemory", &NSOpenRange::onCheckBoxCalculateMemory},
        {"buttonOpen", &NSOpenRange::onButtonOpen},
        {"buttonDone", &NSOpenRange::onButtonDone},
        {"buttonHelp", &NSOpenRange::onButtonHelp},
    };
    for (const auto& [name, action] : actions)
        if (auto* button = outlet<QAbstractButton>(name))
        {
            // The dialog keeps one radio on itself, as it keeps them enabled.
            button->setAutoExclusive(false);
            // The member pointer is copied into the lambda under its own name, since the array it
            // comes from is gone when the button is clicked. With auto-exclusion off, clicking the
            // radio that is already on unchecks it; its handler goes through SetChoice, which
            // checks it again.
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, action = action] { (this->*action)(); });
        }
    // textEdited fires for typing only, not for setText, so the defaults written by enableControls
    // do not run the filter. The captured names are string literals and outlive the window's
    // fields.
    for (const char* name : {kRangeFields[0], kRangeFields[1], kRangeFields[2], kSubSeriesFields[0],
                             kSubSeriesFields[1], kSubsetFields[0]})
        if (auto* field = outlet<QLineEdit>(name))
            QObject::connect(field, &QLineEdit::textEdited, this,
                             [this, name] { controlTextDidChange(name); });

    // The first series of the first study of the first patient; a tree without one selects nothing.
    NSObject* root = outline ? outline->itemAtRow(0) : nullptr;
    // The root is expanded with everything below it, because an item inside a closed branch has no
    // row and could not be selected.
    if (root && outline->isExpandable(root)) outline->expandItem(root, true);
    NSObject* first = root;
    // Three steps lead from the root to a patient, a study and a series. A level without children
    // gives null, which ends the walk and leaves nothing selected.
    for (int level = 0; level < 3 && first; ++level)
        first = m_tree.outlineView_numberOfChildrenOfItem(outline, first) > 0
                    ? m_tree.outlineView_child_ofItem(outline, 0, first)
                    : nullptr;
    if (first)
    {
        const NSInteger row = outline->rowForItem(first);
        if (row >= 0)
            outline->selectRowIndexes_byExtendingSelection(NSIndexSet::indexSetWithIndex(NSUInteger(row)),
                                                           false);
    }
    // The selection is read once by hand and the callback is attached afterwards, so selecting the
    // first row above does not trigger a refresh of its own.
    treeSelectionChanged();
    if (outline) outline->setSelectionDidChangeAction([this] { treeSelectionChanged(); });
    ShowMemoryAvailable();
    enableControls();
}

// Turns the selected row into a shared reference to its node and the matching record in the
// directory. Both outputs are cleared first, so a caller may ignore the result, as
// treeSelectionChanged does, and still not keep a stale series.
bool NSOpenRange::SelectedSeries(std::shared_ptr<NSSeriesNode>& node, CDicomDirSeries*& record) const
{
    node.reset();
    record = nullptr;
    auto* outline = outlet<NSOutlineView>("outlineView");
    const NSObject* item =
        outline && outline->selectedRow() >= 0 ? outline->itemAtRow(outline->selectedRow()) : nullptr;
    // A selected patient or study counts as no series.
    if (!dynamic_cast<const NSSeriesNode*>(item)) return false;
    // The outline hands out the tree's nodes: find the tree's own reference to the one selected.
    const auto& patients = m_tree.getArrayPatient();
    // The outline gives a raw pointer only, so the tree is searched for the shared pointer to the
    // same object; holding that keeps the node alive. Missing patients, studies or lists are
    // replaced by empty ones and passed over.
    for (const auto& patient : patients ? *patients : std::vector<std::shared_ptr<NSPatientNode>>())
        for (const auto& study : patient && patient->getStudy() ? *patient->getStudy()
                                                                : std::vector<std::shared_ptr<NSStudyNode>>())
            for (const auto& series : study && study->getSeries()
                                          ? *study->getSeries()
                                          : std::vector<std::shared_ptr<NSSeriesNode>>())
                if (series.get() == item) node = series;
    if (!node) return false;
    const NSTreeContent* content = node->getContent();
    if (content && pDicomdir)
        record = pDicomdir->GetSeries(content->nPatient, content->nStudy, content->nSeries);
    // True means that the node was found. The record can still be null, when the node has no
    // content or the directory has no such series, so callers test it separately.
    return true;
}

void NSOpenRange::treeSelectionChanged()
{
    SelectedSeries(selectedSeries, pSeries);
    enableControls();
}

// Returns -1 without a series. With no radio on, the range is the choice, which matches the last
// branch of onButtonOpen.
int NSOpenRange::choice() const
{
    if (!pSeries) return -1;
    const auto on = [this](const char* name)
    {
        auto* radio = outlet<QAbstractButton>(name);
        return radio && radio->isChecked();
    };
    if (on("radioOpenSubSeries")) return 1;
    if (on("radioOpenSubset")) return 2;
    if (on("radioOpenAll")) return 3;
    return 0;
}

// Brings the whole window in line with pSeries and the radios. It runs on each change of selection
// or choice, and it overwrites the number fields, so do not call it where typed numbers must
// survive.
void NSOpenRange::enableControls()
{
    const bool several = pSeries && pSeries->GetFileCount() > 1;
    // A series with one file, or none at all, cannot be divided, so "all" is forced on and the
    // other three radios are disabled. This comes before choice() is read, which would otherwise
    // report the old radio.
    if (!several)
        for (int i = 0; i < 4; ++i)
            if (auto* radio = outlet<QAbstractButton>(kRadios[i])) radio->setChecked(i == 3);
    for (int i = 0; i < 3; ++i)
        if (auto* radio = outlet<QAbstractButton>(kRadios[i])) radio->setEnabled(several);
    if (auto* radio = outlet<QAbstractButton>(kRadios[3])) radio->setEnabled(true);

    const int c = choice();
    // Every refresh writes the defaults: the choice is made first, the numbers typed afterwards.
    SetFieldValue("textFieldRange1", 0);
    // Files are counted from 0 and "To" is included, so a series of 10 files gets the range 0 to
    // 9.
    SetFieldValue("textFieldRange2", pSeries ? long(pSeries->GetFileCount()) - 1 : 0);
    SetFieldValue("textFieldRange3", 1);
    SetFieldValue("textFieldSubSeries1", 1);
    SetFieldValue("textFieldSubSeries2", 1);
    SetFieldValue("textFieldSubSet", 1);
    // The estimate reads the number fields, so it has to follow the defaults written above.
    calculateMemRequired(c);

    // The parameters are generic because the caption and field arrays differ in length; each call
    // deduces its own sizes. With choice -1 or 3 all three groups end up grey and disabled.
    const auto group = [this](const auto& captions, const auto& fields, bool active)
    {
        for (const char* name : captions)
            if (auto* caption = outlet<QLabel>(name))
            {
                QPalette palette = caption->palette();
                palette.setColor(QPalette::WindowText, active ? Qt::black : Qt::gray);
                caption->setPalette(palette);
            }
        for (const char* name : fields)
            if (auto* field = outlet<QLineEdit>(name)) field->setEnabled(active);
    };
    group(kRangeCaptions, kRangeFields, c == 0);
    group(kSubSeriesCaptions, kSubSeriesFields, c == 1);
    group(kSubsetCaptions, kSubsetFields, c == 2);

    auto* open = outlet<QPushButton>("buttonOpen");
    if (!pSeries)
    {
        ShowPicture(imageStop, "stop");
        if (open) open->setEnabled(false);
        return;
    }
    auto* box = outlet<QCheckBox>("checkBoxImageEnabled");
    // With the picture switched off no file is read, and the series can still be opened.
    if (!box || !box->isChecked())
    {
        ShowPicture(imageDenied, "denied");
        if (open) open->setEnabled(true);
        return;
    }
    delete imageDicom;
    imageDicom = nullptr;
    if (pSeries->GetFileCount() > 0)
    {
        const CStringA folder = pSeries->GetPath();
        // An empty folder means that the file's own full path name is used instead of folder and
        // name joined. The password needs no null check on pDicomdir, since pSeries is only ever
        // taken from it.
        const CStringA path =
            folder.IsEmpty() ? pSeries->GetPathFileName(0) : folder + pSeries->GetFileName(0);
        // Plain DICOMDIRs get a picture too: their files are read as they are.
        std::unique_ptr<CDicomFile> file(ReadFileForPicture(path, pDicomdir->GetPassword()));
        if (file) imageDicom = DicomImage::getImage_ofFile(0, file.get());
    }
    // A file that cannot be read or shown gives the stop picture, but Open stays enabled: the
    // preview does not decide whether the series may be opened.
    if (imageDicom)
        ShowPicture(imageDicom, "file");
    else
        ShowPicture(imageStop, "stop");
    if (open) open->setEnabled(true);
}

// Estimates from the average size of a file. The field is blanked first, so leaving early shows
// nothing rather than an old number; the test for an empty series also guards the division by the
// file count below.
void NSOpenRange::calculateMemRequired(int c)
{
    auto* field = outlet<QLineEdit>("textFieldMemoryRequired");
    if (field) field->setText(QString());
    auto* box = outlet<QCheckBox>("checkBoxCalculateMemory");
    if (!field || !pSeries || pSeries->GetFileCount() == 0 || !box || !box->isChecked()) return;
    // The total is computed by this call and only then read. If it comes to 20 MB for 10 files,
    // perFile is 2 MB, and a subset of every 2nd file shows 5 * 2 = 10.00MB.
    pSeries->CalcMemRequired();
    const double total = double(pSeries->GetMemRequired()) / 1048576.0;
    const long n = long(pSeries->GetFileCount());
    const double perFile = total / double(n);
    switch (c)
    {
    case 0:
    {
        const long from = FieldValue("textFieldRange1"), to = FieldValue("textFieldRange2");
        const long step = FieldValue("textFieldRange3");
        // A step below 1 or a "To" before "From" leaves the field blank; the step test also keeps
        // the division from meeting a zero.
        if (step >= 1 && to - from >= 0) field->setText(Megabytes(perFile * double((to - from + 1) / step)));
        break;
    }
    case 1:
    {
        const long k = FieldValue("textFieldSubSeries1");
        long s = FieldValue("textFieldSubSeries2");
        if (s == 0) s = 1;
        // This is the size of one full block, not of the whole series: the k files of a block
        // thinned to every s-th, rounded up. With k = 5 and s = 2, files 0, 2 and 4 stay, so 2 + 1
        // = 3 files are counted.
        field->setText(Megabytes(perFile * double(k / s + (k % s != 0 ? 1 : 0))));
        break;
    }
    case 2:
    {
        const long step = FieldValue("textFieldSubSet");
        field->setText(step < 1 ? Megabytes(total) : Megabytes(perFile * double(n / step)));
        break;
    }
    case 3:
        field->setText(Megabytes(total));
        break;
    default:
        break;
    }
}

// Does by hand what auto-exclusion would do, then refreshes. The numbers go back to their defaults
// with every click on a radio.
void NSOpenRange::SetChoice(int choice)
{
    for (int i = 0; i < 4; ++i)
        if (auto* radio = outlet<QAbstractButton>(kRadios[i])) radio->setChecked(i == choice);
    enableControls();
}

void NSOpenRange::onRadioOpenRange()
{
    SetChoice(0);
}

void NSOpenRange::onRadioOpenSubSeries()
{
    SetChoice(1);
}

void NSOpenRange::onRadioOpenSubset()
{
    SetChoice(2);
}

void NSOpenRange::onRadioOpenAll()
{
    SetChoice(3);
}

void NSOpenRange::onCheckBoxImageEnabled()
{
    auto* box = outlet<QCheckBox>("checkBoxImageEnabled");
    // Ticking takes the full refresh, which reads the picture and also resets the number fields.
    // Unticking swaps the picture only and leaves typed numbers alone.
    if (box && box->isChecked())
        treeSelectionChanged();
    else
        ShowPicture(imageDenied, "denied");
}

void NSOpenRange::onCheckBoxCalculateMemory()
{
    auto* box = outlet<QCheckBox>("checkBoxCalculateMemory");
    auto* field = outlet<QLineEdit>("textFieldMemoryRequired");
    if (!field) return;
    if (box && box->isChecked())
    {
        field->setEnabled(true);
        // Calls the estimate directly rather than through enableControls, so it is made from the
        // numbers as typed.
        calculateMemRequired(choice());
    }
    else
    {
        field->setText(QString());
        field->setEnabled(false);
    }
}

// Filters single characters, not the form of the number: "3-5" passes and is later read by
// FieldValue as 3. Signs are let through, so onButtonOpen has to reject negative values itself.
void NSOpenRange::controlTextDidChange(const char* name)
{
    auto* field = outlet<QLineEdit>(name);
    if (!field) return;
    QString kept;
    for (const QChar ch : field->text())
        if (ch == QChar(8) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('+') ||
            ch == QLatin1Char('-'))
            kept += ch;
    field->setText(kept);
}

// Keeps the first of every k files, in place. With 10 files and k = 3, the first pass drops files
// 1 and 2, the next 4 and 5, then 7 and 8, leaving 0, 3, 6 and 9. A k of 1 or less changes
// nothing.
void NSOpenRange::thinSeries(CDicomDirSeries& series, long k)
{
    if (k <= 1) return;
    for (unsigned long i = 0; i < series.GetFileCount(); ++i)
    {
        const unsigned long count = series.GetFileCount();
        // The end is fixed before anything is removed, so j merely counts removals while the list
        // shrinks. Removal is at i + 1 each time, because the following file moves into that
        // place. The limit by count stops a short last group from running past the end.
        const unsigned long end = std::min<unsigned long>(count, i + (unsigned long)k);
        for (unsigned long j = i + 1; j < end; ++j)
            series.RemoveFile(i + 1);
    }
}

// Expects 0 <= from <= to and step >= 1, which onButtonOpen checks. From 10 files, 2 to 8 with
// step 3 first drops files 0 and 1, then cuts to 7 files (2 to 8), and thinning leaves 2, 5 and 8.
void NSOpenRange::cutToRange(CDicomDirSeries& series, long from, long to, long step)
{
    for (long i = 0; i < from && series.GetFileCount() > 0; ++i)
        series.RemoveFile(0ul);
    const unsigned long keep = (unsigned long)(to - from + 1);
    // The front is already gone, so the files to keep lie at 0 to keep - 1 and the surplus is
    // removed at index keep. If "To" lies past the last file there is no surplus and the rest of
    // the series stays.
    while (series.GetFileCount() > keep)
        series.RemoveFile(keep);
    if (step != 1) thinSeries(series, step);
}

// Leaves block t of k files, then thins it by s. With 10 files, k = 4 and s = 2, block 1 holds
// files 4 to 7 and keeps 4 and 6; block 2 has only files 8 and 9 left and keeps 8.
void NSOpenRange::cutToBlock(CDicomDirSeries& series, unsigned long t, long k, long s)
{
    for (unsigned long i = 0; i < t * (unsigned long)k && series.GetFileCount() > 0; ++i)
        series.RemoveFile(0ul);
    while (series.GetFileCount() > (unsigned long)k)
        series.RemoveFile((unsigned long)k);
    if (s > 1) thinSeries(series, s);
}

// Makes a separate tree with just the chosen series, found at 0, 0, 0, for the caller to cut. The
// password goes along with it. Null means that no tree was made or the series did not arrive in
// it, so callers may use that series unchecked.
CDicomDir* NSOpenRange::ScratchTree(const NSTreeContent& where) const
{
    CDicomDir* scratch = theAppl.CreateDicomDir();
    if (!scratch) return nullptr;
    scratch->CreateSubDir(*pDicomdir, where.nPatient, where.nStudy, where.nSeries);
    scratch->SetPassword(pDicomdir->GetPassword());
    return scratch->GetSeries(0, 0, 0) ? scratch : nullptr;
}

void NSOpenRange::onButtonOpen()
{
    if (!pDicomdir) return;
    // The selection is read again, and the record is then looked up step by step from the
    // directory, so that a missing patient, study or series ends the action quietly.
    SelectedSeries(selectedSeries, pSeries);
    const NSTreeContent* content = selectedSeries ? selectedSeries->getContent() : nullptr;
    if (!content || content->nType != 3) return;
    CDicomDirPatient* patient = pDicomdir->GetPatient(content->nPatient);
    CDicomDirStudy* study = patient ? patient->GetStudy(content->nStudy) : nullptr;
    pSeries = study ? study->GetSeries(content->nSeries) : nullptr;
    if (!pSeries || pSeries->GetFileCount() == 0) return;
    OpeningDelegate* opener = Opener();
    if (!opener) return;

    const auto on = [this](const char* name)
    {
        auto* radio = outlet<QAbstractButton>(name);
        return radio && radio->isChecked();
    };
    // A negative count asks for a number of files as a zero does: the fields accept a minus sign.
    if (on("radioOpenSubSeries"))
    {
        const long s = FieldValue("textFieldSubSeries2");
        const long k = FieldValue("textFieldSubSeries1");
        // The numbers are checked before ScratchTree is called, so a refused entry creates no
        // tree. The other branches keep the same order.
        if (s <= 0 || k <= 0)
        {
            NSUtilities::showInformationMessage(kNumberOfFiles);
            return;
        }
        CDicomDir* scratch = ScratchTree(*content);
        if (!scratch) return;
        CDicomDirStudy* blocks = scratch->GetPatient(0)->GetStudy(0);
        // A copy of the full series is taken before any cutting, as the later blocks are made from
        // it.
        const CDicomDirSeries whole(*blocks->GetSeries(0));
        const unsigned long n = whole.GetFileCount();
        // The number of blocks, rounded up: 10 files in blocks of 4 give 2 + 1 = 3.
        const unsigned long m = n / (unsigned long)k + (n % (unsigned long)k != 0 ? 1 : 0);
        // The series already in the scratch study serves as one block, so only m - 1 copies are
        // added. All blocks are full series at this point, and the next loop cuts each by its own
        // index.
        for (unsigned long t = 1; t < m; ++t)
            blocks->AddSeries(new CDicomDirSeries(blocks, whole));
        for (unsigned long t = 0; t < m; ++t)
            if (CDicomDirSeries* block = blocks->GetSeries(t)) cutToBlock(*block, t, k, s);
        // The whole scratch study is opened, so the blocks come up as separate series; the other
        // branches open one series.
        opener->openStudyFromDICOMDIR_ofPatient_andStudy(scratch, 0, 0);
        ShowMemoryAvailable();
    }
    else if (on("radioOpenSubset"))
    {
        const long n = FieldValue("textFieldSubSet");
        if (n <= 0)
        {
            NSUtilities::showInformationMessage(kNumberOfFiles);
            return;
        }
        CDicomDir* scratch = ScratchTree(*content);
        if (!scratch) return;
        thinSeries(*scratch->GetSeries(0, 0, 0), n);
        opener->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(scratch, 0, 0, NSIndexSet{0});
        ShowMemoryAvailable();
    }
    else if (on("radioOpenAll"))
        opener->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(pDicomdir, content->nPatient,
                                                                    content->nStudy, content->nSeries);
    else
    {
        const long from = FieldValue("textFieldRange1"), to = FieldValue("textFieldRange2");
        const long step = FieldValue("textFieldRange3");
        // Equal "From" and "To" are accepted and select one file.
        if (from < 0 || to - from < 0)
        {
            NSUtilities::showInformationMessage(QStringLiteral("Please select \"From\" and \"To\" files"));
            return;
        }
        if (step <= 0)
        {
            NSUtilities::showInformationMessage(kNumberOfFiles);
            return;
        }
        CDicomDir* scratch = ScratchTree(*content);
        if (!scratch) return;
        cutToRange(*scratch->GetSeries(0, 0, 0), from, to, step);
        opener->openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(scratch, 0, 0, NSIndexSet{0});
        ShowMemoryAvailable();
    }
}

void NSOpenRange::onButtonDone()
{
    closeCode = 0;
    close();
}

void NSOpenRange::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("file_open_range"));
}

void NSOpenRange::windowWillClose()
{
    // Ends the modal run only if it belongs to this window; otherwise closing this one would stop
    // the modal run of another.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

// Blocks until windowWillClose stops the run. The result is 0 in either case, also when there is
// no window to show, so it tells the caller nothing about what was opened.
NSModalResponse NSOpenRange::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    NSApp->runModalForWindow(w);
    return 0;
}
