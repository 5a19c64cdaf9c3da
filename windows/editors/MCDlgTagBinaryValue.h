// The common part of the editors of one binary number (SS, US, SL, UL, FL, FD): the element's description,
// the value box, its check on OK with the platform's prompts, and the help text of the value representation.
#pragma once

#include "CEdit.h"
#include "MCDialogEx.h"

#include <cstdint>
#include <string>

class CDicomTag;

class MCDlgTagBinaryValue : public MCDialogEx
{
  public:
    MCDlgTagBinaryValue(UINT templateId, CWnd* parent);
    // Ends at once with -1 without an element of the editor's value representation.
    BOOL OnInitDialog() override;

    CString m_strDescription;
    // A one-value element the opener owns; never written to.
    CDicomTag* m_pTag = nullptr;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    virtual CEdit& ValueEdit() = 0;
    virtual bool TakesVR(const CStringA& vr) const = 0;
    virtual void LoadValue(const CDicomTag& tag) = 0;
    virtual CString ValueText() const = 0;
    // Takes the typed text into the value; false after prompting, which keeps the dialog open.
    virtual bool ReadValue(const std::string& text) = 0;
    virtual const char16_t* HelpText() const = 0;

    // Prompts for an integer between the two limits, in the platform's words.
    static void PromptRange(long long minimum, long long maximum);
    static void Prompt(const char16_t* text);
    // Reads a whole number between the two limits into n; false after prompting with noNumber for a
    // text that is not one, or with the range for one outside it.
    static bool ReadInteger(const std::string& text, long long minimum, long long maximum,
                            const char16_t* noNumber, int64_t& n);

  private:
    void SelectValue();
    void OnHelp();
};
