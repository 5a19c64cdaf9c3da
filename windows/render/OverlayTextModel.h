// The information texts of one frame that its overlay shows around the edges (orientation letters,
// patient, series and frame lines, detail lines and the zoom line), shared by the screen and the bitmap
// drawing, with the option switches and the detail lines the application hands down to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CDicomHeader;

// The switches of the options that decide whether and in what colour the texts appear; the font comes
// from the annotation style of the font fitting, which reads the same options.
struct OverlayTextOptions
{
    bool showInUS = false;
    bool showInOT = true;
    uint32_t textColor = 33023; // bitmaps only; red in bits 0-7

    bool operator==(const OverlayTextOptions&) const = default;
};

void SetOverlayTextOptions(const OverlayTextOptions& options);
OverlayTextOptions GetOverlayTextOptions();

inline constexpr int kOverlayDetailLines = 13;
// Fills the thirteen detail lines of a frame of the data set, as drawn or, with sampleForm, as the
// size fitting measures them; an empty text gives no line. Must be safe on several threads at once.
using OverlayDetailSource = void (*)(CDicomHeader* header, int frame, bool sampleForm,
                                     std::array<std::u16string, kOverlayDetailLines>& lines);
// The application installs the source of its detail rows at start; without one there are no lines.
void SetOverlayDetailSource(OverlayDetailSource source);

class OverlayTextModel
{
  public:
    enum Label
    {
        LeftLabel,
        RightLabel,
        TopLabel,
        BottomLabel
    };
    static constexpr int kZoomLine = kOverlayDetailLines;

    // False when the frame shows no texts at all: no data set, or a modality the options hide.
    static bool IsShown(CDicomHeader* header);
    // The texts of the frame (index from 0, -1 for none: then only labels, patient and series line).
    // Zoom above 0 makes a zoom line; below -0.01 it also drops detail lines 3 to 12 and shows -zoom.
    static OverlayTextModel Build(CDicomHeader* header, int frame, int windowCentre, int windowWidth,
                                  double zoom);
    // The texts the size fittings measure: the fixed sample, patient and series line, and with a frame
    // the sample form of each detail line.
    static void GetOverlaySampleLines(CDicomHeader* header, int frame, std::vector<std::u16string>& lines);

    bool hasLabels = false;
    std::array<std::u16string, 4> labels;
    std::u16string patientLine;
    std::u16string seriesLine;
    std::u16string frameLine;
    bool hasFrame = false;
    // Detail lines 0-12 and the zoom line.
    std::array<std::u16string, kOverlayDetailLines + 1> lines;

  private:
    static std::u16string PatientLine(CDicomHeader* header);
    static std::u16string SeriesLine(CDicomHeader* header);
};
