/*
 * Reads picture files chosen by the user and prepares them for DICOM data, either as extra frames
 * of an existing file or as new files. On the way in, readPictures yields images that their
 * Picture owns, with any window and rescale values read from a TIFF. For insertion, frameOrder
 * places them among the existing frames and setFrames installs the result, changing the object
 * class where several frames need it. For a new file, newFile takes the image over, copyElements
 * adds the identity of the file it joins and addValues the picture's own values. pictureStem,
 * freePath and newUID supply names and identifiers that do not collide.
 */
#include "ImageInsertion.h"

#include "CDicom.h"
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "MCImage.h"
#include "NSImage.h"
#include "NSOpenPanel.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "PictureReaders.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdio>

namespace
{
struct Element
{
    unsigned short group, element;
    // The flags are nested: an element with patient set also has study and series set. Modality
    // (0008,0060) goes only to a file of the same series, and the Study Instance UID (0020,000D)
    // to one of the same series or study.
    bool series, study, patient;
};

// What a new file takes from the file it joins: everything for a file of its series, the study's
// elements for a new series, only the patient's for a new study.
constexpr Element kCopied[] = {
    {0x0008, 0x0005, true, true, true},   {0x0010, 0x0010, true, true, true},
    {0x0010, 0x0020, true, true, true},   {0x0010, 0x0030, true, true, true},
    {0x0010, 0x0040, true, true, true},   {0x0008, 0x0050, true, true, true},
    {0x0008, 0x0060, true, false, false}, {0x0008, 0x0080, true, true, true},
    {0x0008, 0x0090, true, true, true},   {0x0008, 0x0020, true, true, false},
    {0x0008, 0x0021, true, false, false}, {0x0008, 0x0030, true, true, false},
    {0x0008, 0x0031, true, false, false}, {0x0008, 0x1030, true, true, false},
    {0x0008, 0x103E, true, false, false}, {0x0020, 0x000D, true, true, false},
    {0x0020, 0x000E, true, false, false}, {0x0020, 0x0010, true, true, false},
};

// Explicit VR Little Endian, an uncompressed syntax, so the picture's samples need no coding in a
// new file.
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr double kFrameTime = 30.0;

// The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are enough.
void AddNumber(CDicomFile& file, unsigned short group, unsigned short element, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    CDicomTag tag(group, element, text);
    file.ValidateTag(&tag);
    file.AddTag(&tag);
}

} // namespace

// The caller owns the returned image; readPicture puts it straight into the Picture. Null means
// the platform could not decode the file.
MCImage* ImageInsertion::readWithPlatform(const NSString& path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.height() == 0) return nullptr;
    const NSImage image(picture);
    return NSUtilities::createMCImageFromNSImage(&image);
}

// lastFolder only sets where the panel opens and is not updated. An empty list means Cancel or
// that no chosen item was a local file.
QStringList ImageInsertion::choosePictures(const QUrl& lastFolder)
{
    NSOpenPanel panel = NSOpenPanel::openPanel();
    panel.setCanChooseFiles(true);
    panel.setCanChooseDirectories(false);
    panel.setAllowsMultipleSelection(true);
    panel.setAllowedFileTypes({QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("jp2"),
                               QStringLiteral("j2k"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                               QStringLiteral("jpe"), QStringLiteral("png"), QStringLiteral("bmp")});
    panel.setDirectoryURL(lastFolder);
    if (panel.runModal() != NSModalResponseOK) return {};
    panel.close();
    panel.orderOut();
    QStringList paths;
    for (const QUrl& url : panel.URLs())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

// The dedicated readers go first, and the TIFF one also fills in window and rescale. Whatever they
// refuse, and every other type, goes to the platform reader. A failure shows as a Picture without
// an image.
ImageInsertion::Picture ImageInsertion::readPicture(const NSString& path)
{
    Picture picture;
    picture.path = path;
    const qsizetype dot = path.lastIndexOf(u'.');
    // The extension keeps its dot and is lowered, so "/a/b.TIF" gives ".tif". For "/a.b/pic" it is
    // ".b/pic", which matches no special reader and falls through to the platform.
    const QString extension = dot < 0 ? QString() : path.mid(dot).toLower();
    const QByteArray native = path.toUtf8();
    if (extension == QLatin1String(".tif") || extension == QLatin1String(".tiff"))
        picture.image.reset(ReadTiff16Image(native.constData(), &picture.centre, &picture.width,
                                            &picture.slope, &picture.intercept));
    else if (extension == QLatin1String(".jp2") || extension == QLatin1String(".j2k"))
        picture.image.reset(ReadJpeg2000Image(native.constData()));
    if (!picture.image) picture.image.reset(readWithPlatform(path));
    // An image object without data is dropped, so a non-null image can be taken as one that holds
    // a picture; readPictures filters on that.
    if (picture.image && !picture.image->GetImage()) picture.image.reset();
    return picture;
}

// Unreadable files are left out and the rest keep their order, so the result can be shorter than
// paths; each Picture carries its own path for matching.
std::vector<ImageInsertion::Picture> ImageInsertion::readPictures(const QStringList& paths)
{
    std::vector<Picture> pictures;
    for (const NSString& path : paths)
        if (Picture picture = readPicture(path); picture.image) pictures.push_back(std::move(picture));
    return pictures;
}

// With frames A B C, pictures X Y and active 1, position 0 gives X Y A B C, 1 gives A X Y B C, 2
// gives A B X Y C, and any other value gives A B C X Y. Only pointers are arranged; no image is
// copied and no ownership changes.
std::vector<MCImage*> ImageInsertion::frameOrder(const std::vector<MCImage*>& frames,
                                                 const std::vector<MCImage*>& pictures, long position,
                                                 unsigned long active)
{
    // Before the active frame the pictures go at its index, after it one further.
    size_t at = 0;
    switch (position)
    {
    case 0:
        at = 0;
        break;
    case 1:
        // The limit keeps the iterators below inside the list: with no frames, or an active index
        // past the end, the pictures are appended.
        at = std::min<size_t>(active, frames.size());
        break;
    case 2:
        at = std::min<size_t>(size_t(active) + 1, frames.size());
        break;
    default:
        at = frames.size();
        break;
    }
    std::vector<MCImage*> order(frames.begin(), frames.begin() + long(at));
    order.insert(order.end(), pictures.begin(), pictures.end());
    order.insert(order.end(), frames.begin() + long(at), frames.end());
    return order;
}

NSString ImageInsertion::noFrameClassMessage()
{
    return LoadLocaleText(QStringLiteral(
        "The images cannot be inserted: the file's class holds one frame, and no multi-frame object class "
        "holds its samples as they are stored."));
}

bool ImageInsertion::setFrames(CDicomFile& file, std::vector<MCImage*>& order)
{
    // Several frames in an object of a single-frame class would break its class (a Number of Frames of 1
    // does not make it one of several): it takes the class a multi-frame object of its samples takes, as
    // a merge does, and where no such class holds them the file is left as it was.
    CStringA sopClass = file.GetTag(0x0008, 0x0016) ? file.GetTag(0x0008, 0x0016)->GetAsciiString() : CStringA();
    // Blanks around the stored UID would keep it from matching a known class. A file without the
    // element gives an empty string here.
    sopClass.Trim();
    const bool singleFrameClass = !CDicomFile::IsMultiFrameClass(sopClass);
    if (singleFrameClass && order.size() > 1)
    {
        // The conversion is tried on a copy first, because a refusal after SetImages would leave
        // the file already changed. The copy needs the new frame count before it is converted.
        CDicomFile probe(&file, false);
        probe.ChangeFrameCount(int(order.size()));
        if (!probe.ConvertToMultiFrameClass(order)) return false;
    }
    file.SetImages(order);
    // The frames now live only in memory: none may be dropped to be decoded again from the stored data.
    file.SetCreateSingleImage(false);
    // Repeats on the real file the conversion that passed on the probe with the same frames.
    if (singleFrameClass && file.m_nFrames > 1) file.ConvertToMultiFrameClass(order);
    return true;
}

// Elements the source lacks are passed over, so the target keeps what it has. With Scope::Study
// the Series Instance UID (0020,000E) is not copied, and the new file keeps the one newFile gave
// it.
void ImageInsertion::copyElements(CDicomFile& target, CDicomFile& source, Scope scope)
{
    for (const Element& e : kCopied)
    {
        const bool wanted = scope == Scope::Series ? e.series : scope == Scope::Study ? e.study : e.patient;
        if (!wanted) continue;
        if (CDicomTag* element = source.GetTag(e.group, e.element)) target.AddTag(element);
    }
}

void ImageInsertion::addValues(CDicomFile& file, const Picture& picture)
{
    // Slope and intercept are only meaningful together, as are centre and width, so a pair with
    // one half absent is left out whole. Slope 1 with intercept -1024 is written even when the
    // window is missing.
    if (picture.slope != kAbsent && picture.intercept != kAbsent)
    {
        AddNumber(file, 0x0028, 0x1053, picture.slope);
        AddNumber(file, 0x0028, 0x1052, picture.intercept);
    }
    if (picture.centre != kAbsent && picture.width != kAbsent)
    {
        AddNumber(file, 0x0028, 0x1050, picture.centre);
        AddNumber(file, 0x0028, 0x1051, picture.width);
    }
}

std::unique_ptr<CDicomFile> ImageInsertion::newFile(const CStringA& path, const CStringA& sopInstanceUID,
                                                    const CStringA& studyInstanceUID,
                                                    const CStringA& seriesInstanceUID, Picture& picture)
{
    MCImage* image = picture.image.get();
    if (!image) return nullptr;
    std::vector<MCImage*> images{image};
    // The file takes the image over.
    auto file = std::make_unique<CDicomFile>(
        path, kExplicitLittle, sopInstanceUID, studyInstanceUID, seriesInstanceUID, int(image->GetWidth()),
        int(image->GetHeight()), CDicomFile::ModeForBitCount(image->GetImageBitCount()), kFrameTime, images);
    // The file now refers to the image, so the Picture must let go of it or the image would be
    // deleted with the Picture. A second call with the same Picture returns null.
    picture.image.release();
    return file;
}

// Cuts at the first dot, not the last: "scan.01.tif" and "scan.02.tif" both give "scan", and
// freePath then tells them apart. A name starting with a dot would leave nothing, so it is kept
// whole.
NSString ImageInsertion::pictureStem(const NSString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    return stem.isEmpty() ? name : stem;
}

// For the stem "scan" it tries scan.dcm, then scan-2.dcm, scan-3.dcm and so on until one is free.
// `taken` holds the paths already handed out, which may not be on disk yet; share one set across a
// batch or two pictures could get the same path.
NSString ImageInsertion::freePath(const NSString& folder, const NSString& stem, std::set<std::string>& taken)
{
    QString base = folder;
    if (!base.endsWith(u'/')) base += u'/';
    for (int n = 1;; ++n)
    {
        const QString path =
            base + stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".dcm");
        const std::string key = path.toStdString();
        // The link test is separate because exists() follows links and reports false for one whose
        // target is gone, although the name is in use.
        if (taken.count(key) || QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
        taken.insert(key);
        return path;
    }
}

CStringA ImageInsertion::newUID(const CStringA& root)
{
    // The buffer starts zeroed, so the result is an empty string if the generator writes nothing.
    char uid[128] = {};
    GenerateDICOMUniqueIdentifier(uid, root);
    return CStringA(uid);
}
