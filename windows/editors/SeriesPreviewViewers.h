// The header viewers that the series preview opens from its list of a file's elements.
#pragma once

class CDlgSeriesPreview;

// Gives the preview its read-only viewers: the sequence list, the hex view of an element's bytes and the
// list of its numbers, each with help context 0 and the preview as owner.
void AttachElementViewers(CDlgSeriesPreview& dlg);
