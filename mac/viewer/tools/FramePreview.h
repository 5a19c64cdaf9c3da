// A filter's preview on one frame: the frame shows a filtered image for a while and then gets its
// unfiltered pixels back. The preview never enters the frame's undo list, and what is put back is an
// image that still lives: the frame's own when it keeps it, else a copy taken before the first preview
// (a frame that holds a single decoded image frees it as soon as another one is shown).
#pragma once

#include <memory>

class CDicomFrame;
class MCImage;
class MCRegion;

class FramePreview
{
  public:
    FramePreview();
    ~FramePreview();
    FramePreview(const FramePreview&) = delete;
    FramePreview& operator=(const FramePreview&) = delete;

    // Remembers the frame and a copy of its image; false (and nothing kept) without either. A frame
    // attached before is restored first.
    bool attach(CDicomFrame* frame);
    CDicomFrame* frame() const { return m_frame; }
    // The unfiltered pixels a preview is computed from; null when nothing is attached.
    MCImage* source() const { return m_kept.get(); }
    // The frame's selection, which limits a filter.
    MCRegion* region() const;
    bool isShown() const { return m_shown; }
    // The frame shows the image, which the preview (or the frame) owns from now on; null does nothing.
    void show(MCImage* image);
    // The frame shows its unfiltered image again; nothing when no preview is shown.
    void restore();

  private:
    // A frame in single-image mode passes the images it is given on to its file.
    bool framesOwnImages() const;
    // True while an undo step of the frame still holds the image.
    bool frameKeeps(const MCImage* image) const;

    CDicomFrame* m_frame = nullptr;
    MCImage* m_original = nullptr;
    std::unique_ptr<MCImage> m_kept;
    std::unique_ptr<MCImage> m_preview;
    bool m_shown = false;
};
