// Writes the HTML report of one DICOM file: the page and, in a folder beside it, its frames as JPEG files.
#pragma once

#include "CString.h"
#include "GfxBitmap.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CDicomHeader;

// Page F + N + ".html" and pictures F + N + "_files/N_0001.jpg" ... (quality 100) for the bitmaps that
// are not null, numbered from 1. F is the folder (a '/' is added when missing), N the base name, which
// must pass HtmlReportPage::IsValidBaseName. Nothing happens without a header. A page or picture that
// cannot be written is reported in an error box ("The file could not be created" and the path) and the
// result is false; an existing page or picture is replaced through a temporary file and a rename.
bool ExportToHtml(const CString& strFolder, const CString& strBaseName, CDicomHeader* pHeader,
                  const std::vector<GfxBitmap*>& vBitmaps);
// The same with the pictures made one at a time: render(k), k = 0 .. nCount - 1, gives the k-th bitmap or
// null (left out). Each picture is written and freed before the next is made, so a long multi-frame file
// never holds all its frames at once.
bool ExportToHtml(const CString& strFolder, const CString& strBaseName, CDicomHeader* pHeader, size_t nCount,
                  const std::function<std::unique_ptr<GfxBitmap>(size_t)>& render);
