// A click and a drag of the left button, made of a test pointer's own Press, Move and Release.
#pragma once

#include "CRect.h"

#include <gtest/gtest.h>

template <class Self> struct PointerGestures
{
    void Click(CPoint pt)
    {
        Self& self = static_cast<Self&>(*this);
        self.Press(pt);
        self.Release(pt);
    }
    void Drag(CPoint from, CPoint to)
    {
        Self& self = static_cast<Self&>(*this);
        self.Press(from);
        self.Move(to);
        self.Release(to);
    }
    // The same drag of a tool that holds the flag while it drags: up after the press, down after the
    // release.
    void Drag(CPoint from, CPoint to, const bool& dragging)
    {
        Self& self = static_cast<Self&>(*this);
        self.Press(from);
        EXPECT_TRUE(dragging);
        self.Move(to);
        self.Release(to);
        EXPECT_FALSE(dragging);
    }
};
