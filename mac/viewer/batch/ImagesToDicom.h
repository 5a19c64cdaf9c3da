// Turns the pictures of a folder into Secondary Capture files beside them: one file per picture, or one
// multi-frame file per run of pictures in the same folder. A header template supplies what pictures lack
// (patient, study); the UIDs are generated, shared by study and series as the options say. Callable
// without a window: the batch window feeds it the scan's list one entry at a time.
#pragma once

#include "HeaderTemplate.h"
#include "MacTypes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDicomFile;
class MCImage;

class ImagesToDicom
{
  public:
    struct Options
    {
        bool perFolder = true;
        // Per picture only: every file of the run in one study; with it, the pictures of one folder in one
        // series.
        bool sameStudy = false;
        bool sameSeries = false;
    };
    // Writes the file to the path; true only when the output now holds it.
    using Writer = std::function<bool(CDicomFile&, const std::string&)>;

    // `templ` stays the caller's and must outlive the conversion; null for none.
    ImagesToDicom(Options options, CDicomFile* templ, Writer writer = {});
    ~ImagesToDicom();
    ImagesToDicom(const ImagesToDicom&) = delete;
    ImagesToDicom& operator=(const ImagesToDicom&) = delete;

    // The scan's test: the extension, ignoring case, belongs to the picture kind ("JPEG", "TIFF", "PNG",
    // "BMP" or "ALL"); any other kind takes nothing.
    static bool takes(const NSString& kind, const std::filesystem::path& path);
    // The picture's path without its extension, with ".dcm".
    static std::string outputPathFor(const std::string& picture);

    // What became of one entry of the list.
    struct Step
    {
        bool unreadable = false;       // the picture did not read; nothing else happened
        std::vector<std::string> done; // pictures now in a written file (a folder's at its last picture)
        std::string refused;           // an output left alone: a file there that this run did not write
        std::string failed;            // an output whose write failed; its pictures are not done
    };
    // Entry i of the run's list. The list is needed whole: a folder's file is written at the folder's
    // last entry, which the next entry's folder tells.
    Step convert(const std::vector<std::string>& list, size_t i);

    // Writes the DICOMDIR of the folder's DICOM files (with its subfolders when asked) when it finds at
    // least one patient; true when one was written.
    static bool writeDicomDir(const std::string& folder, bool includeSubdirectories);

  private:
    void write(const std::vector<std::string>& list, size_t i, Step& step);
    void nextUIDs(const std::vector<std::string>& list, size_t i);

    Options m_options;
    CDicomFile* m_template;
    Writer m_writer;
    RunOutputs m_outputs;
    std::vector<std::unique_ptr<MCImage>> m_gathered;
    std::vector<std::string> m_gatheredPaths;
    unsigned int m_width = 0, m_height = 0;
    std::string m_studyUID, m_seriesUID;
};
