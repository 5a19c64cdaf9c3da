// Shows filter results on the active frame of a series in place of its image, with no undo step, and
// gives the frame its image back.
#pragma once

#include <functional>
#include <memory>
#include <optional>

class CDicomFrame;
class CDicomSeries;
class CImageProc;
class MCImage;
class MCRegion;

class MCFramePreview
{
  public:
    // Binds the series' active frame as it is now; nothing without a series, a frame or an image.
    explicit MCFramePreview(CDicomSeries* pSeries);
    // Gives the frame its image back when a preview is still shown.
    ~MCFramePreview();
    MCFramePreview(const MCFramePreview&) = delete;
    MCFramePreview& operator=(const MCFramePreview&) = delete;

    bool HasImage() const;
    // What every preview is computed from: the image the frame showed when bound, unchanged by previews.
    MCImage* GetSource() const;
    // The frame's selection, or null when it selects nothing or everything (the whole image is filtered).
    MCRegion* GetSelection() const;
    // Shows the result on the frame (taking it over; null is refused) in place of what it showed.
    bool Show(MCImage* pResult);
    // Runs run(proc), proc set on the whole source and the frame's selection, under the wait cursor and
    // shows its result: every preview starts from the source, so previews never add up. Nothing when
    // there is no source image; else whether the result was shown.
    std::optional<bool> ShowFiltered(const std::function<MCImage*(CImageProc&)>& run);
    // The frame shows its own image again; the previews are gone.
    void Restore();
    bool IsShowing() const { return m_bShowing; }
    // The preview shown now; null when none.
    MCImage* GetShown() const { return m_bShowing ? m_pShown : nullptr; }

  private:
    CDicomFrame* m_pFrame = nullptr;
    // In single-image mode the frame frees every image it is given once it is given the next, its own
    // included; previews there run on a private copy, which goes back to the frame in the end.
    bool m_bSingleImage = false;
    MCImage* m_pSource = nullptr;
    std::unique_ptr<MCImage> m_pCopy;
    // Ordinary frames never free what they are given: the preview stays ours.
    std::unique_ptr<MCImage> m_pOwnedPreview;
    MCImage* m_pShown = nullptr;
    bool m_bShowing = false;
};
