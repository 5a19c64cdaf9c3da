/*
 * Builds the tree from the directory's records and finds its way back from a series record to its
 * item. SetDicomDir and Retranslate empty the tree and run FillTree, which walks patients,
 * studies, series and images and hands each line to AddItem. AddItem stores a record in m_vItems
 * and puts its address in the item's data, where GetItemRecord reads it back. SelectSeries turns a
 * series into its indices and looks for the item whose record has the same ones. Items and
 * m_vItems must therefore be emptied together, the items first.
 */
#include "MCTreeDicomDir.h"

#include "CDicomDir.h"
#include "CDicomDirImage.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "DialogText.h"
#include "DicomUnicode.h"

#include <cstdlib>

namespace
{
// Red and blue are both 255, so the value is the same colour in either byte order.
constexpr COLORREF kMaskColour = 0xFF00FF;
constexpr int kPicture = 16;

CString Level(const char16_t* key)
{
    return DialogText::Find(DialogText::CurrentLocale(), CString(key));
}

// The five level pictures side by side on the mask colour: directory, patient, study, series, image.
void PaintLevelStrip(CBitmap& bitmap)
{
    std::vector<uint8_t> bits;
    auto strip = GfxBitmap::Create(5 * kPicture, kPicture, GfxBitmap::Format::Bgr24);
    if (!strip) return;
    const auto put = [&](int x, int y, COLORREF c)
    {
        // Three bytes a pixel, stored blue, green, red.
        uint8_t* p = strip->Row(y) + size_t(x) * 3;
        p[0] = uint8_t(GetBValue(c));
        p[1] = uint8_t(GetGValue(c));
        p[2] = uint8_t(GetRValue(c));
    };
    // Tells whether a pixel belongs to the level's shape; x and y run from 0 to 15 within one
    // picture, with 8 as the middle. The directory's disc has radius 7 (49 is 7 squared), and its
    // hole is the pixels with a squared distance of 2 or less.
    const auto inside = [](int level, int x, int y)
    {
        const int dx = x - 8, dy = y - 8;
        switch (level)
        {
        case 0:
            return dx * dx + dy * dy <= 49 && dx * dx + dy * dy > 2; // a disc with its hole
        case 1:
            return (dx * dx + (y - 5) * (y - 5) <= 9) || (y >= 10 && y <= 14 && std::abs(dx) <= 5);
        case 2:
            return (y >= 4 && y <= 13 && x >= 1 && x <= 14) && !(y == 4 && x > 6);
        case 3:
            return (x >= 2 && x <= 11 && y >= 2 && y <= 11) || (x >= 5 && x <= 14 && y >= 5 && y <= 14);
        default:
            return x >= 3 && x <= 12 && y >= 1 && y <= 14;
        }
    };
    constexpr COLORREF colours[5] = {RGB(64, 64, 160), RGB(0, 128, 0), RGB(192, 160, 32), RGB(32, 96, 192),
                                     RGB(96, 96, 96)};
    for (int level = 0; level < 5; ++level)
        for (int y = 0; y < kPicture; ++y)
            for (int x = 0; x < kPicture; ++x)
                put(level * kPicture + x, y, inside(level, x, y) ? colours[level] : kMaskColour);
    bitmap.Attach(std::move(strip));
}

// The first folder of a file ID, in the directory's own "\" form; empty without one.
CString FolderPart(const CStringA& name)
{
    // Either separator counts, whichever comes first: "IMAGES/SER1/I1" gives "IMAGES\".
    const int slash = name.FindOneOf("\\/");
    if (slash < 0) return CString();
    return DicomStringToUnicode(name.Left(slash), CStringA()) + u"\\";
}

CString FileID(CStringA name)
{
    name.Replace('/', '\\');
    return DicomStringToUnicode(name, CStringA());
}
} // namespace

// The strip has to be painted before it is added. The list cuts it into pictures 16 pixels wide,
// so a picture's index equals the level that AddItem passes, and the order of the shapes must
// follow nLevel.
MCTreeDicomDir::MCTreeDicomDir()
{
    PaintLevelStrip(m_bitmap);
    m_imageList.Create(kPicture, kPicture, ILC_COLOR8 | ILC_MASK, 5, 5);
    m_imageList.Add(&m_bitmap, kMaskColour);
}

MCTreeDicomDir::~MCTreeDicomDir()
{
    FreeItems();
    m_bitmap.DeleteObject();
    m_imageList.DeleteImageList();
}

// Frees the records that the items' data point to. Any item still in the tree would keep a
// dangling address, which is why SetDicomDir and Retranslate call DeleteAllItems first.
void MCTreeDicomDir::FreeItems()
{
    m_vItems.clear();
}

_MTREEITEM* MCTreeDicomDir::GetItemRecord(HTREEITEM item) const
{
    return item ? reinterpret_cast<_MTREEITEM*>(GetItemData(item)) : nullptr;
}

void MCTreeDicomDir::SetDicomDir(CDicomDir* pDicomDir, bool bShowSeries, bool bShowImages)
{
    if (pDicomDir == m_pDicomDir) return;
    DeleteAllItems();
    FreeItems();
    // The remembered series belongs to the directory being left, so it must not be compared with
    // records of the new one.
    m_pSelectedSeries = nullptr;
    m_pDicomDir = pDicomDir;
    m_bShowSeries = bShowSeries;
    m_bShowImages = bShowImages;
    if (!GetImageList(TVSIL_NORMAL)) SetImageList(&m_imageList, TVSIL_NORMAL);
    if (m_pDicomDir) FillTree();
}

namespace
{
// A line of the tree shows no more than fits a screen many times over: a value of megabytes (a patient's
// name is not limited in the file) would otherwise be converted and laid out whole, in time and memory
// far beyond its size, whenever the tree measures its rows.
constexpr int kMaxItemText = 512;

// The value as the tree shows it: only its first bytes are converted, enough for the longest line.
CString ShownValue(const CStringA& value, const CStringA& charset)
{
    // 512 characters of at most four bytes make 2048 bytes; a shorter value is converted whole.
    constexpr int kBytes = kMaxItemText * 4;
    if (value.GetLength() <= kBytes) return DicomStringToUnicode(value, charset);
    // A cut inside a character of several bytes spoils the conversion: the cut moves back until the
    // prefix converts (no character set takes more than four bytes a character).
    for (int cut = kBytes; cut > kBytes - 8; --cut)
    {
        CString shown = DicomStringToUnicode(value.Left(cut), charset);
        if (!shown.IsEmpty()) return shown;
    }
    return CString();
}
} // namespace

// Adds a line as the last child of its parent, with the level as its picture. The record is
// copied, so the caller may go on changing its own, and nLevel is set here whatever the caller
// left in it. When the insertion fails the result is null and no record is stored.
HTREEITEM MCTreeDicomDir::AddItem(const CString& text, int level, HTREEITEM parent, const _MTREEITEM& record)
{
    CString shown = text;
    if (shown.GetLength() > kMaxItemText)
    {
        // A character of two UTF-16 units is kept whole or not at all.
        int keep = kMaxItemText - 1;
        // With the cut at 511 units, a high surrogate in the last place kept is dropped too,
        // leaving 510. The ellipsis then brings the text to 512 units at most.
        if (shown[keep - 1] >= 0xD800 && shown[keep - 1] <= 0xDBFF) --keep;
        shown = shown.Left(keep) + CString(u"\u2026");
    }
    HTREEITEM item = InsertItem(shown, level, level, parent, TVI_LAST);
    if (!item) return nullptr;
    // Each record has its own allocation, so its address in the item data stays valid when the
    // vector grows.
    m_vItems.push_back(std::make_unique<_MTREEITEM>(record));
    m_vItems.back()->nLevel = level;
    SetItemData(item, reinterpret_cast<DWORD_PTR>(m_vItems.back().get()));
    return item;
}

// Appends to whatever the tree holds, so callers empty it first. One record variable serves a
// whole patient: each level sets its own index and header field before AddItem copies it, and the
// indices of the levels above carry over to the items below.
void MCTreeDicomDir::FillTree()
{
    CDicomDir* dir = m_pDicomDir;
    if (!dir) return;
    // Loading threads may add files meanwhile: the count and each patient are read under the
    // directory's lock, which the directory takes itself.
    const unsigned long nPatients = dir->GetPatientCount();
    const CString strPatient = Level(u"Patient"), strStudy = Level(u"Study"), strSeries = Level(u"Series"),
                  strImage = Level(u"Image");
    HTREEITEM root = AddItem(nPatients ? CString(u"DICOMDIR") : Level(u"DICOMDIR (empty)"), 0, TVI_ROOT, {});
    const CString folder = DicomStringToUnicode(dir->GetPath(), CStringA());
    for (unsigned long p = 0; p < nPatients; ++p)
    {
        CDicomDirPatient* patient = dir->GetPatient(p);
        // A missing record is skipped but keeps its number, so the numbers always match the places
        // in the directory, while an item's place among its siblings may differ.
        if (!patient) continue;
        CString text;
        // The label counts from 1 and the record from 0: the patient at index 0 reads as number 1.
        text.Format(u"%s %d: %s", strPatient.GetString(), int(p + 1),
                    ShownValue(patient->GetPatientName(), patient->GetChracterSet()).GetString());
        _MTREEITEM record;
        record.nPatient = int(p);
        // The address of the field is kept, not its value, so a header assigned later is seen
        // through the item. The patient must outlive the item for that.
        record.ppHeader = &patient->m_pHeader;
        HTREEITEM patientItem = AddItem(text, 1, root, record);
        for (unsigned long s = 0; s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            if (!study) continue;
            const CStringA charset = study->GetChracterSet();
            text.Format(u"%s %d: %s (%s, %s)", strStudy.GetString(), int(s + 1),
                        ShownValue(study->GetStudyDescription(), charset).GetString(),
                        DicomStringToUnicode(study->GetStudyDate(), charset).GetString(), folder.GetString());
            record.nStudy = int(s);
            record.ppHeader = &study->m_pHeader;
            HTREEITEM studyItem = AddItem(text, 2, patientItem, record);
            // Without series the loop never starts, so images are not shown either, whatever
            // m_bShowImages says.
            for (unsigned long r = 0; m_bShowSeries && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                if (!series) continue;
                const unsigned long nImages = series->GetFileCount();
                // The first file speaks for the whole series; a series without files has no name
                // to ask for.
                const CString part = nImages ? FolderPart(series->GetFileName(0)) : CString();
                const CString description =
                    ShownValue(series->GetSeriesDescription(), series->GetChracterSet());
                const CString modality = DicomStringToUnicode(series->GetModality(), CStringA());
                if (part.IsEmpty())
                    text.Format(u"%s %d: %s (%s, %d)", strSeries.GetString(), int(r + 1),
                                description.GetString(), modality.GetString(), int(nImages));
                else
                    text.Format(u"%s %d: %s (%s, %d, %s)", strSeries.GetString(), int(r + 1),
                                description.GetString(), modality.GetString(), int(nImages),
                                part.GetString());
                record.nSeries = int(r);
                // Back to 0, or the series would carry the index of the last image added before
                // it.
                record.nImage = 0;
                record.ppHeader = &series->m_pHeader;
                HTREEITEM seriesItem = AddItem(text, 3, studyItem, record);
                for (unsigned long i = 0; m_bShowImages && i < nImages; ++i)
                {
                    CDicomDirImage* image = series->GetImage(i);
                    if (!image) continue;
                    text.Format(u"%s %d: %s", strImage.GetString(), int(i),
                                FileID(image->GetFileName()).GetString());
                    record.nImage = int(i);
                    record.ppHeader = &image->m_pHeader;
                    AddItem(text, 4, seriesItem, record);
                }
            }
            // Expanded only now because an item needs children to open. Series are not expanded,
            // so their images stay folded.
            Expand(studyItem, TVE_EXPAND);
        }
        Expand(patientItem, TVE_EXPAND);
    }
    Expand(root, TVE_EXPAND);
    // The first patient's first series (or study) is where the user starts.
    HTREEITEM patientItem = GetChildItem(root);
    HTREEITEM studyItem = patientItem ? GetChildItem(patientItem) : nullptr;
    HTREEITEM selected = m_bShowSeries ? (studyItem ? GetChildItem(studyItem) : nullptr) : studyItem;
    if (selected) SelectItem(selected);
}

void MCTreeDicomDir::Retranslate()
{
    if (!m_pDicomDir) return;
    const CDicomDirSeries* pShown = m_pSelectedSeries;
    DeleteAllItems();
    FreeItems();
    // FillTree selects a starting item. With the old series still remembered, SelectSeries would
    // find it unchanged and an item selected, return early and leave the highlight on that
    // starting item.
    m_pSelectedSeries = nullptr;
    FillTree();
    SelectSeries(pShown);
}

void MCTreeDicomDir::SelectSeries(const CDicomDirSeries* pRecord)
{
    CDicomDir* dir = m_pDicomDir;
    if (!dir || !GetSafeHwnd()) return;
    // Nothing to do when the same series is asked for again, unless the tree has lost its
    // selection meanwhile.
    if (pRecord == m_pSelectedSeries && (pRecord == nullptr || GetSelectedItem())) return;
    m_pSelectedSeries = pRecord;
    // The record's place in the directory names its item.
    int nPatient = -1, nStudy = -1, nSeries = -1;
    // nSeries also serves as the found mark: the break leaves only the innermost loop, and the two
    // outer ones stop once it is no longer negative.
    for (unsigned long p = 0; pRecord && nSeries < 0 && p < dir->GetPatientCount(); ++p)
        if (CDicomDirPatient* patient = dir->GetPatient(p))
            for (unsigned long s = 0; nSeries < 0 && s < patient->GetStudyCount(); ++s)
                if (CDicomDirStudy* study = patient->GetStudy(s))
                    for (unsigned long r = 0; r < study->GetSeriesCount(); ++r)
                        if (study->GetSeries(r) == pRecord)
                        {
                            nPatient = int(p), nStudy = int(s), nSeries = int(r);
                            break;
                        }
    HTREEITEM found = nullptr;
    // Compares the indices in the records instead of counting siblings, since skipped records
    // leave gaps. A series that is not in the directory leaves nSeries at -1 and the tree is not
    // searched.
    for (HTREEITEM patient = GetChildItem(GetRootItem()); nSeries >= 0 && patient && !found;
         patient = GetNextSiblingItem(patient))
        for (HTREEITEM study = GetChildItem(patient); study && !found; study = GetNextSiblingItem(study))
            for (HTREEITEM series = GetChildItem(study); series && !found;
                 series = GetNextSiblingItem(series))
                if (const _MTREEITEM* record = GetItemRecord(series);
                    record && record->nLevel == 3 && record->nPatient == nPatient &&
                    record->nStudy == nStudy && record->nSeries == nSeries)
                    found = series;
    // A null item clears the highlight, which covers no series, an unknown one and a tree shown
    // without series.
    SelectItem(found);
    if (found) EnsureVisible(found);
}
