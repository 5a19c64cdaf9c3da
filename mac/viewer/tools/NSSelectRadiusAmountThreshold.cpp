/*
 * Binds the radius, amount and threshold controls at load, then hands their current values to the
 * unsharp filter in that order.
 */
#include "NSSelectRadiusAmountThreshold.h"

#include "CImageProc.h"

void NSSelectRadiusAmountThreshold::windowDidLoad()
{
    NSFilterDialog::windowDidLoad();
    bindTriple("Radius");
    bindTriple("Amount");
    bindTriple("Threshold");
    setUpThreshold(true);
}

MCImage* NSSelectRadiusAmountThreshold::filterImage(CImageProc& proc)
{
    return proc.Unsharp(getRadius(), getAmount(), getThreshold());
}
