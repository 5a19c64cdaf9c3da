// What the transfer-function pane and its editor reach of the 3D view: the transfer-function model window,
// the volume's histogram, the isovalue slider and the two effect values the pane's sliders set.
#pragma once

class MCVolume;
class MCWnd3D;

class ITransferFunctionView
{
  public:
    virtual ~ITransferFunctionView() = default;

    // The transfer-function model window; null while it does not exist.
    virtual MCWnd3D* GetTransferFunctionWindow() = 0;
    // The volume the models show; null while none is built.
    virtual const MCVolume* GetVolume() const = 0;
    // The isovalue slider's position, 0 to 100.
    virtual int GetIsovaluePosition() const = 0;
    // "OpacityStrength" and "Smoothness" of the transfer-function model, when its window exists.
    virtual void SetOpacityStrength(float fValue) = 0;
    virtual void SetSmoothness(int nValue) = 0;
};
