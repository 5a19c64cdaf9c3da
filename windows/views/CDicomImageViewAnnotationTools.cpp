// The text and arrow annotation tools of the frames view. They take nothing yet, so the mouse dispatch
// falls through to its next choice.
#include "CDicomImageView.h"

bool CDicomImageView::OnToolText(CPoint)
{
    return false;
}

bool CDicomImageView::OnToolArrow(int, CPoint)
{
    return false;
}

bool CDicomImageView::MoveAnnotation(int, CPoint)
{
    return false;
}

bool CDicomImageView::MoveArrowPoint(int, CPoint)
{
    return false;
}

void CDicomImageView::ShowAnnotationMenu(CPoint)
{
}
