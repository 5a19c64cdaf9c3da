// The work on one file of the DICOM-to-image window: each frame of a read file as a JPEG, TIFF, PNG or
// BMP picture beside the source, or all frames in one HTML report with the file's header, optionally
// scaled, on a resized canvas and with the default annotations and rulers drawn in.
#pragma once

#include <string>

class BatchFrame;
class CDicomFile;

struct ImageConversionOptions
{
    // 0 JPEG, 1 TIFF, 2 PNG, 3 BMP, 4 HTML.
    long type = 0;
    // JPEG quality in percent (pictures and the report's pictures).
    int quality = 96;
    bool burnInAnnotations = false;
    bool imageResizing = false;
    int imageScale = 100;
    bool canvasResizing = false;
    int canvasScale = 100;
    // HTML only: the report is made from the file anonymised in memory with the current switches.
    bool anonymized = false;
};

class DicomImageConversion
{
  public:
    // Reads the file with its frames decoded and writes its outputs; the frame (may be null) settles
    // the overwrite question of each output. True when at least one output was written and none failed;
    // false for a file that does not read, or whose outputs were all passed over or could not be written.
    static bool convertFile(const std::string& source, const ImageConversionOptions& options,
                            BatchFrame* frame);

    // "<base>.jpg" for a one-frame file, "<base>_frame0001.jpg" and on for frame n of any other;
    // "<base>.html".
    static std::string outputPath(const std::string& source, long type, unsigned long frame, bool oneFrame);

  private:
    static bool convertToImageFile(CDicomFile& file, const std::string& source,
                                   const ImageConversionOptions& options, BatchFrame* frame);
    static bool convertToHTMLFile(CDicomFile& file, const std::string& source,
                                  const ImageConversionOptions& options, BatchFrame* frame);
};
