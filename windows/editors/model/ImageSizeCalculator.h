// The numbers of the image size dialog: a new width and height in pixels or in percent of the size the
// dialog opened with, optionally kept in proportion, and the memory the image takes.
#pragma once

#include <string>

class ImageSizeCalculator
{
  public:
    int m_bConstrain = 1; // a check box state: non-zero keeps the proportions
    unsigned m_nHeightPercent = 0;
    unsigned m_nWidthPercent = 0;
    unsigned m_nNewWidth = 0;
    unsigned m_nNewHeight = 0;
    double m_dBytesPerPixel = 3.0;
    float m_fAspectRatio = 0;
    unsigned m_nOldHeight = 0;
    unsigned m_nOldWidth = 0;

    // Fixes the old size at the new one (the current size the owner set), both percentages at 100.
    void Open();
    // One handler per box, run after its number changed.
    void WidthChanged();
    void HeightChanged();
    void WidthPercentChanged();
    void HeightPercentChanged();
    // An arrow of an up-down control: the proposed change is taken away (the upper arrow proposes -1).
    // Numbers stop at 0 rather than wrap.
    static void Step(unsigned& value, int delta);
    bool IsChanged() const { return m_nNewWidth != m_nOldWidth || m_nNewHeight != m_nOldHeight; }

    // Every derived number is the truncation of x + 0.5, held within 32 bits.
    static unsigned Round(double x);
    static unsigned PercentOf(unsigned size, unsigned oldSize);
    static unsigned SizeOf(unsigned percent, unsigned oldSize);
    // "label %.3f KB" of width x height x bytes per pixel / 1000, with a point under any locale.
    std::string SizeText(const std::string& label, unsigned width, unsigned height) const;
};
