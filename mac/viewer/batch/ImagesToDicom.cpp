/*
 * Gathers decoded pictures entry by entry and writes them out as DICOM objects. The gathered
 * pictures, their paths, the common size and the current UIDs carry over between calls, so one run
 * must pass the same list with rising indexes. Writing empties the gathered state and moves the
 * UIDs on, whether or not the file gets written. Folder boundaries come from comparing
 * neighbouring entries, so a folder's pictures must stand together in the list.
 */
#include "ImagesToDicom.h"

#include "CDicom.h"
#include "CDicomDir.h"
#include "CDicomFile.h"
#include "ImageInsertion.h"
#include "MCImage.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>

namespace
{
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr double kFrameTime = 33.0;

struct Kind
{
    const char* name;
    // Sized for the longest row, "ALL"; shorter rows end in null pointers, which the lookup has to
    // skip.
    std::array<const char*, 7> extensions;
};
constexpr std::array<Kind, 5> kKinds{{
    {"JPEG", {"jpg", "jpeg", "jpe"}},
    {"TIFF", {"tif", "tiff"}},
    {"PNG", {"png"}},
    {"BMP", {"bmp"}},
    {"ALL", {"jpg", "jpeg", "jpe", "tif", "tiff", "png", "bmp"}},
}};

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of non-ASCII names can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The folder of a list entry as text: entries are grouped by it, never by what the file system says.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Looks one entry ahead only. For a/1.png, a/2.png, b/1.png it is true at indexes 1 and 2.
bool LastOfItsFolder(const std::vector<std::string>& list, size_t i)
{
    return i + 1 >= list.size() || FolderOf(list[i + 1]) != FolderOf(list[i]);
}

std::string NewUID(const CStringA& root)
{
    char uid[128] = {};
    CDicom::GenerateUniqueIdentifier(uid, root);
    return uid;
}
} // namespace

ImagesToDicom::ImagesToDicom(Options options, CDicomFile* templ, Writer writer)
    : m_options(options), m_template(templ), m_writer(std::move(writer)),
      m_studyUID(NewUID(CDicom::m_strStudyUIDRoot)), m_seriesUID(NewUID(CDicom::m_strSeriesUIDRoot))
{
}

ImagesToDicom::~ImagesToDicom() = default;

bool ImagesToDicom::takes(const NSString& kind, const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    if (extension.empty()) return false;
    // The extension comes with its dot, so "Scan.JPG" is compared as "jpg".
    extension = Lower(extension.substr(1));
    for (const Kind& k : kKinds)
        if (kind == QLatin1String(k.name))
            return std::any_of(k.extensions.begin(), k.extensions.end(),
                               [&](const char* e) { return e && extension == e; });
    return false;
}

std::string ImagesToDicom::outputPathFor(const std::string& picture)
{
    return std::filesystem::path(picture).replace_extension(".dcm").string();
}

// With perFolder, a/1.png of 640x480 is kept at index 0; a/2.png of 800x600 is resized to 640x480
// at index 1, and both go into a/2.dcm. Without it, each readable picture is written at once in
// its own size.
ImagesToDicom::Step ImagesToDicom::convert(const std::vector<std::string>& list, size_t i)
{
    Step step;
    if (i >= list.size()) return step;
    std::unique_ptr<MCImage> image(ImageInsertion::readWithPlatform(QFile::decodeName(list[i].c_str())));
    if (!image)
        step.unreadable = true;
    else
    {
        // The frames of one file share the first picture's size.
        if (m_gathered.empty())
        {
            m_width = image->GetWidth();
            m_height = image->GetHeight();
        }
        else if (image->GetWidth() != m_width || image->GetHeight() != m_height)
            image->Resize(m_width, m_height, 1);
        m_gathered.push_back(std::move(image));
        m_gatheredPaths.push_back(list[i]);
    }
    // A folder's file is written at the folder's last entry, even when that one did not read.
    const bool writeNow = m_options.perFolder ? LastOfItsFolder(list, i) : !step.unreadable;
    // A folder in which no picture could be read has nothing gathered and yields no file.
    if (writeNow && !m_gathered.empty()) write(list, i, step);
    return step;
}

void ImagesToDicom::write(const std::vector<std::string>& list, size_t i, Step& step)
{
    // Named after the last picture that was read, and taken before the paths are moved away.
    const std::string output = outputPathFor(m_gatheredPaths.back());
    std::vector<std::string> paths = std::move(m_gatheredPaths);
    m_gatheredPaths.clear();
    std::vector<MCImage*> images;
    for (std::unique_ptr<MCImage>& image : m_gathered)
        images.push_back(image.release());
    m_gathered.clear();

    const std::string sop = NewUID(CDicom::m_strSOPInstanceUIDRoot);
    // The object takes the images over.
    CDicomFile object(output.c_str(), kExplicitLittle, sop.c_str(), m_studyUID.c_str(), m_seriesUID.c_str(),
                      int(m_width), int(m_height), CDicomHeader::FILEMODE_RGB, kFrameTime, images);
    // Runs after the object has received the current UIDs and before any return, so a refused or
    // failed output also moves them on.
    nextUIDs(list, i);
    // A file beside the pictures that this run did not make is someone's data: it stays.
    if (!m_outputs.mayWrite(output))
    {
        step.refused = output;
        return;
    }
    if (m_template)
    {
        // A folder's file numbers its frames itself; one picture's file takes the template's number.
        if (m_options.perFolder)
            HeaderTemplate::apply(object, *m_template, {{0x0020, 0x0013}});
        else
            HeaderTemplate::apply(object, *m_template);
    }
    // If the images cannot be refreshed, the writer is never called and the output is reported as
    // failed.
    const bool written = object.RefreshImages() &&
                         (m_writer ? m_writer(object, output) : object.WriteFile(CStringA(output.c_str())));
    if (!written)
    {
        step.failed = output;
        return;
    }
    m_outputs.wrote(output);
    step.done = std::move(paths);
}

// The sameSeries option counts only together with sameStudy, and neither counts with perFolder.
// With both set and a/1.png, a/2.png, b/1.png all readable, the three files share a study, the
// first two share a series and the third gets a new one.
void ImagesToDicom::nextUIDs(const std::vector<std::string>& list, size_t i)
{
    const bool oneStudy = !m_options.perFolder && m_options.sameStudy;
    const bool keepSeries = oneStudy && m_options.sameSeries && !LastOfItsFolder(list, i);
    if (!oneStudy) m_studyUID = NewUID(CDicom::m_strStudyUIDRoot);
    if (!keepSeries) m_seriesUID = NewUID(CDicom::m_strSeriesUIDRoot);
}

bool ImagesToDicom::writeDicomDir(const std::string& folder, bool includeSubdirectories)
{
    std::string root = folder;
    if (root.empty() || root.back() != '/') root += '/';
    CDicomDir dir;
    dir.CreateFromPath(CStringA(root.c_str()), includeSubdirectories, CStringA(), false);
    // Without a patient the second call is skipped, so no DICOMDIR is created for a folder lacking
    // DICOM files.
    return dir.GetPatientCount() > 0 && CDicomDir::CreateDICOMDIRFile(dir, true);
}
