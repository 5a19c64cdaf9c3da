// The frames view's geometry of one tile, without series or window: its zoom steps and fit factors,
// scrolling of the visible part, the mapping between view points and image pixels, and the
// hit-test shapes measured in image pixels.
#pragma once

#include "CRect.h"
#include "CTile.h"
#include "PixelShape.h"

class CTileTransform
{
  public:
    static constexpr double kZoomStep = 0.2;
    static constexpr double kMinScale = 0.05;
    static constexpr double kMaxScale = 8.0;
    // Point hit tests accept this many image pixels in x and in y.
    static constexpr double kPointTolerance = 3;

    static double ZoomIn(double dScale);
    static double ZoomOut(double dScale);
    // The zoom window's factor kept to two decimals, cut down rather than rounded, within the zoom range.
    static double ZoomWindowScale(double dFactor);

    // Scales at which the image's width, height or both fill the inner rectangle less 2 pixels on
    // every side, enlarging small images; 1.0 when the image has no such extent or nothing fits.
    static double FitWidth(const CTile& tile);
    static double FitHeight(const CTile& tile);
    static double Fit(const CTile& tile);

    // Moves the visible part of a zoomed image by whole image pixels, kept within the image (the
    // source's right and bottom are the last column and row drawn); its rows count upwards from the
    // image's bottom edge, so a positive dy shows rows nearer the bottom. False when the whole image
    // is visible and nothing moved.
    static bool Scroll(CTile& tile, int dx, int dy);

    // shape: how the file's stored pixels were stretched into the tile's image.
    CTileTransform(const CTile& tile, const PixelShape& shape) : m_tile(tile), m_shape(shape) {}

    // A view point to the image pixel under it; stored, rather than shown, pixels when bStored. A tile
    // without a usable scale leaves the point alone.
    void ViewToImage(double& x, double& y, bool bStored) const;
    // Clamps an image point into the image: the stored image when bStored, else the shown one.
    void ClampToImage(double& x, double& y, bool bStored) const;
    // A stored image point back to the view.
    void ImageToView(double& x, double& y) const;
    // The same without rounding on the way: for lines computed in space, whose ends fall between pixels.
    void ImageToViewUnrounded(double& x, double& y) const;
    // A view point to the shown image's pixel coordinates without rounding, clamped into the image.
    void ViewToShownUnrounded(double& x, double& y) const;
    // The stored size of the tile's image.
    void StoredImageSize(int& nWidth, int& nHeight) const;

    // Moves p along the line from c until it lies within 0..w-1 x 0..h-1.
    static void ClipToImage(int nWidth, int nHeight, double cx, double cy, double& px, double& py);
    // Moves p2 along the line from p1 until it lies within the rectangle, bounds included.
    static void ClipToRect(const CRect& rc, double p1x, double p1y, double& p2x, double& p2y);

    // A point within the point tolerance of (qx, qy).
    static bool Near(double qx, double qy, double x, double y);
    // Part of a crop rectangle under a rounded image point: 0 outside, 1 inside, 2..9 the corners and
    // edge centres (top-left, top, top-right, left, right, bottom-left, bottom, bottom-right).
    static int CropPart(const CRect& rc, int x, int y);
    // The same for a region of interest with its 3-pixel bands; bInside false never answers 1.
    static int RoiPart(const CRect& rc, int x, int y, bool bInside);

  private:
    const CTile& m_tile;
    PixelShape m_shape;
};
