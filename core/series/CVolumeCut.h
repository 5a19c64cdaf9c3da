// The frame images of one volume range of a series, checked to share one size and pixel layout, and
// the cuts made across them: one pixel row or column of every frame, or the pixels under a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDicomFrame;
class CDicomSeries;
class MCImage;
struct _POINT;

class CVolumeCut
{
  public:
    // Turn or mirror applied to a finished cut.
    enum class Turn
    {
        None,
        Clockwise,        // a quarter turn clockwise
        CounterClockwise, // a quarter turn counter-clockwise
        Mirror,           // mirrored left to right
        ClockwiseMirror,  // a quarter turn clockwise, then mirrored left to right
    };

    // Takes the images of the range's frames (decoding them where needed). False, with nothing kept,
    // when the range is not valid, a frame has no image, or an image differs from the first one in
    // size or pixel layout, or the layout is not one a cut can hold.
    bool Gather(CDicomSeries& series, unsigned long range);

    size_t GetFrameCount() const { return m_images.size(); }
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    MCImage* GetImage(size_t k) const { return k < m_images.size() ? m_images[k] : nullptr; }

    // An empty image of the range's layout (8-bit with the first image's palette, 16-bit or 32-bit
    // grey with its signed flag, 24- or 32-bit colour); only 16-bit images take the fill value.
    MCImage* NewImage(unsigned width, unsigned height, int fill) const;

    // Row `row` of every frame stacked top to bottom (the last frame first when reversed): W × n.
    // Null when the row lies outside the frames.
    MCImage* CutRow(int row, bool reverse) const;
    // Column `column` of every frame side by side; column j holds frame n − 1 − j, or frame j when
    // reversed: n × H. Null when the column lies outside the frames.
    MCImage* CutColumn(int column, bool reverse) const;

    // A cut of rows or columns finished for display: the window of `active` (when given), the
    // minimum and maximum as given, stretched along the stack by the depth scale, then turned.
    MCImage* Reformat(bool rows, int index, double depthScale, int maxValue, int minValue, bool reverse,
                      const CDicomFrame* active, Turn turn) const;

    // The same cut with the stack sampled at even depths instead of stretched corner to corner: sample
    // k lies k × step frames below the top frame (the first of the range, or the last when reversed),
    // linearly between the two frames around it, so a fixed distance on the patient separates every
    // sample from the next. `count` samples are made (see SpacedLength); rows run top to bottom, and
    // columns run towards the top frame as in CutColumn. A step that is not above 0 or a range of
    // one frame gives the plain cut.
    MCImage* ReformatSpaced(bool rows, int index, double step, unsigned count, int maxValue, int minValue,
                            bool reverse, const CDicomFrame* active, Turn turn) const;
    // ReformatSpaced of the cuts first .. first + cuts − 1, in that order (null where one failed). A run
    // of columns is cut together, reading the frames row by row instead of a pixel per row.
    std::vector<MCImage*> ReformatSpacedRun(bool rows, int first, unsigned cuts, double step, unsigned count,
                                            int maxValue, int minValue, bool reverse,
                                            const CDicomFrame* active, Turn turn) const;
    // The number of samples `step` frames apart that span a stack of n frames: from the top frame to
    // the sample nearest the last frame (a sample past the last frame repeats it). At least 1.
    static unsigned SpacedLength(size_t n, double step);

    // Resamples bilinearly to width × height; a side of one pixel, or a target side of one pixel, is
    // sampled from the nearest pixel instead. Returns the image (resized in place), or null after
    // deleting it when no buffer could be had.
    static MCImage* Stretch(MCImage* image, unsigned width, unsigned height);
    // Applies a turn; null after deleting the image when it fails.
    static MCImage* Apply(MCImage* image, Turn turn);
    // "n × scale + 0.5, truncated", kept at least 1 and within the buffer's 32-bit sizes.
    static unsigned ScaledLength(size_t n, double scale);

  private:
    // Fills a new image with the spaced samples of one row or column of every frame.
    MCImage* CutSpaced(bool rows, int index, double step, unsigned count, bool reverse) const;
    // CutSpaced of the columns first .. first + columns − 1 into `out`; false, with nothing made, when
    // a column lies outside the frames or an image could not be had.
    bool CutSpacedColumns(int first, unsigned columns, double step, unsigned count, bool reverse,
                          std::vector<MCImage*>& out) const;

    // How the stack is sampled and how one pixel's samples blend, decided once per cut.
    struct Sampler
    {
        double step = 0;
        unsigned count = 0, bytes = 0, units = 0;
        bool reverse = false, nearest = false;
        // The typed blend of n pixels: sources `from` bytes apart, outputs `to` bytes apart.
        void (*run)(const unsigned char* a, const unsigned char* b, size_t from, unsigned char* out,
                    size_t to, size_t n, unsigned units, double f) = nullptr;
    };
    Sampler SamplerOf(double step, unsigned count, bool reverse) const;
    // The frames above and below sample k and the weight of the lower one (0 for a copy of `a`).
    void Around(const Sampler& s, size_t k, const unsigned char*& a, const unsigned char*& b,
                double& f) const;
    static void BlendPixels(const Sampler& s, const unsigned char* a, const unsigned char* b, size_t from,
                            unsigned char* out, size_t to, size_t n, double f);

    std::vector<MCImage*> m_images;
    unsigned m_width = 0, m_height = 0;
    unsigned m_bits = 0, m_mode = 0;
    bool m_signed = false;
};
