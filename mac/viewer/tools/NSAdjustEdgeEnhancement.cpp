/*
 * Runs the core's edge enhancement with the slider's current amount.
 */
#include "NSAdjustEdgeEnhancement.h"

#include "CImageProc.h"

MCImage* NSAdjustEdgeEnhancement::filterImage(CImageProc& proc)
{
    return proc.EdgeEnhancement(getAmount());
}
