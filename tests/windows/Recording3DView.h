// A 3D view without windows for the document's and the views' tests: it records the models it is asked
// to build and how often it is cleared.
#pragma once

#include "C3DViewBase.h"

#include <vector>

struct Recording3DView : C3DViewBase
{
    void CreateModel(CDicomSeries* p, float x, float y, float z) override
    {
        pModel = p;
        built.push_back(p);
        box = {x, y, z};
    }
    void OnClear() override { ++clears; }
    MCWnd3D* GetModelWindow(int) const override { return nullptr; }
    void SetModelEffectFloat(int, const char*, float) override {}
    void SetModelCamera(int, CameraValue, float) override {}
    void ApplyCameras(bool, bool, bool) override {}
    void SetOpacityStrength(float) override {}
    void SetSmoothness(int) override {}

    // The last series modelled, every one in turn, and the last box passed.
    CDicomSeries* pModel = nullptr;
    std::vector<CDicomSeries*> built;
    std::vector<float> box;
    int clears = 0;
};
