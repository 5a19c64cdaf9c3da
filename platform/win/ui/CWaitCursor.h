// Shows the wait cursor over the program while it lives.
#pragma once

class CWaitCursor
{
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Puts the cursor back before the end of the object's life.
    void Restore();

  private:
    bool m_bShown = false;
};
