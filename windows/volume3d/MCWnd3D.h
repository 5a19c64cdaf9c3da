// The child window that shows one volume model: maximum intensity (mode 0), transfer function
// (mode 1) or isosurface (mode 2), turned, zoomed and rolled with the mouse, redrawn from a timer.
#pragma once

#include "CGLEffect.h"
#include "CGLRenderTarget.h"
#include "CWnd.h"
#include "GLMatrix.h"
#include "MCIsosurface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGLWidget;
class QImage;

class MCWnd3D : public CWnd
{
  public:
    MCWnd3D();
    ~MCWnd3D() override;

    // Creates the window over the parent's rectangle and its renderer; the voxels stay the caller's
    // and must outlive the window. TRUE at once when the window exists.
    BOOL Create(CWnd* parent, UINT id, const RECT& rect, int mode, float* volume, size_t width, size_t height,
                size_t depth, float scaleX, float scaleY, float scaleZ);

    void SetCamera(float rotationX, float rotationY, float rotationZ, float distance);
    void SetRotationX(float v) { SetCamera(v, m_fRotationY, m_fRotationZ, m_fDistance); }
    void SetRotationY(float v) { SetCamera(m_fRotationX, v, m_fRotationZ, m_fDistance); }
    void SetRotationZ(float v) { SetCamera(m_fRotationX, m_fRotationY, v, m_fDistance); }
    void SetDistance(float v) { SetCamera(m_fRotationX, m_fRotationY, m_fRotationZ, v); }
    float GetRotationX() const { return m_fRotationX; }
    float GetRotationY() const { return m_fRotationY; }
    float GetRotationZ() const { return m_fRotationZ; }
    float GetDistance() const { return m_fDistance; }
    int GetMode() const { return m_nMode; }

    void EnableMoireReduction(bool on);
    // 512 RGBA entries, each 0 to 1.
    void SetTransferFunction(const float table[512][4]);
    void SetEffectFloat(const char* name, float v);
    void SetEffectInt(const char* name, int v);
    void SetEffectBool(const char* name, bool v);
    // The effect's value of an int variable; 0 when there is none.
    int GetEffectInt(const char* name) const;
    float GetEffectFloat(const char* name) const;
    bool GetEffectBool(const char* name) const;
    float GetIsovalue() const { return m_fIsovalue; }
    void SetMipThreshold(float t);
    void SetIsovalue(float v);
    // Saves the current picture as a 24-bit BMP of the window's size.
    bool SaveSnapshot(const std::string& path);
    // The current picture; null image without a renderer.
    QImage Grab();

    // Ray steps for a volume: the diagonal, capped at that of a 512 x 512 x depth volume.
    static int BaseIterations(size_t width, size_t height, size_t depth);
    int GetBaseIterations() const { return m_nBaseIterations; }
    bool HasRenderer() const { return m_bReady; }
    // The isosurface's vertices (mode 2) and whether the last extraction could be held.
    const MCIsosurface& GetIsosurface() const { return m_isosurface; }
    bool IsosurfaceBuilt() const { return m_bIsoBuilt; }

    // Told after every drag step, so the owner can copy this camera to its other windows.
    std::function<void(MCWnd3D&)> onCameraDragged;

    void Render();

  protected:
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnDestroy() override;

  private:
    long InitDirect3D(int mode);
    long LoadEffect(int mode);
    long CreateGeometry();
    void InitMatrices(int width, int height);
    void UpdateCamera();
    void SetDefaultTransferFunction();
    void BuildIsosurface();
    void ReleaseDirect3D();
    void DrawFrame();
    void CreateResources();
    void BuildBricks();
    void UpdateBrickTexture(const float table[512][4]);

    CGLWidget* m_pWidget = nullptr;
    float* m_pVolume = nullptr;
    size_t m_nWidth = 0, m_nHeight = 0, m_nDepth = 0;
    bool m_bLeftDrag = false, m_bRightDrag = false;
    float m_fRotationX = 0, m_fRotationY = 0, m_fRotationZ = 0;
    float m_fDistance = -0.001f;
    float m_fScaleX = 1, m_fScaleY = 1, m_fScaleZ = 1;
    MCIsosurface m_isosurface;
    bool m_bIsoBuilt = false;
    CPoint m_lastPoint;
    int m_nMode = 0;
    int m_nTechnique = -1;
    std::unique_ptr<CGLEffect> m_effect;
    CGLRenderTarget m_front, m_back;
    unsigned int m_cubeArray = 0, m_cubeVertices = 0, m_cubeIndices = 0;
    unsigned int m_isoArray = 0, m_isoVertices = 0;
    unsigned int m_volumeTexture = 0;
    // Per brick of kBrickSize^3 voxels, the least and largest value a sample inside can take: rays
    // of the MIP and transfer-function windows step over bricks that cannot change their pixel.
    static constexpr int kBrickSize = 8;
    std::shared_ptr<const std::vector<float>> m_brickRanges;
    int m_bricks[3] = {0, 0, 0};
    unsigned int m_brickTexture = 0;
    GLMatrix m_world, m_view, m_projection, m_centre, m_scale;
    float m_fThreshold = 0;
    float m_fIsovalue = 0.5f;
    int m_nBaseIterations = 0;
    bool m_bMoireReduction = false;
    int m_nTargetWidth = 0, m_nTargetHeight = 0;
    long m_initResult = -1;
    bool m_bReady = false;
};
