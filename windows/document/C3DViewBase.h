// What the document and the 3D tool windows ask of the 3D view, whose class lives in a layer above them:
// building and clearing the model, and reaching its model windows.
#pragma once

#include "CDicomDocView.h"

class CDicomSeries;
class MCWnd3D;

class C3DViewBase : public CDicomDocView
{
  public:
    // The three models by their render mode.
    enum : int
    {
        kModelMIP = 0,
        kModelTransferFunction = 1,
        kModelIsosurface = 2
    };
    // The camera values the camera dialog sets one by one.
    enum class CameraValue
    {
        RotationX,
        RotationY,
        RotationZ,
        Distance
    };

    Kind GetViewKind() const override { return Kind::Other; }
    void OnSeriesChanged(bool) override {}
    void UpdateTileImageSizes(bool) override {}
    int GetTileCount() const override { return 0; }
    unsigned GetFirstVisible() const override { return 0; }
    void SetFirstVisible(unsigned) override {}

    // Builds a new volume from the series' current volume and shows it in the shown models; the extents
    // are the physical width, height and depth of that volume.
    virtual void CreateModel(CDicomSeries* pSeries, float fX, float fY, float fZ) = 0;
    // Destroys the model windows and frees the volume.
    virtual void OnClear() = 0;
    // The model window of a render mode when it exists and draws; null otherwise.
    virtual MCWnd3D* GetModelWindow(int nMode) const = 0;
    bool HasModelWindow(int nMode) const { return GetModelWindow(nMode) != nullptr; }
    // One scalar of a model's effect; nothing without that model window.
    virtual void SetModelEffectFloat(int nMode, const char* pszName, float fValue) = 0;
    // One camera value of a model window; nothing without it.
    virtual void SetModelCamera(int nMode, CameraValue value, float fValue) = 0;
    // Gives each chosen existing model window its saved camera and refreshes the camera dialog.
    virtual void ApplyCameras(bool bIsosurface, bool bTransferFunction, bool bMIP) = 0;
    // "OpacityStrength" and "Smoothness" of the transfer-function model, when it exists.
    virtual void SetOpacityStrength(float fValue) = 0;
    virtual void SetSmoothness(int nValue) = 0;

    // The series the model was built from; not owned. The document forgets it when the series closes.
    CDicomSeries* m_pSeries = nullptr;
};
