// The dockable "Transfer Function Pane": the list of transfer functions (the built-in ones, then the
// user's, kept in "tfunctions.dat"), the tool strip that chooses and keeps them, and the graph editor of
// the chosen one, which feeds the 3D view's transfer-function model.
#pragma once

#include "CDlgTransferFunction.h"
#include "CDockablePane.h"
#include "CTransferFunction.h"
#include "CWndTransferFunction.h"

#include <functional>
#include <string>
#include <vector>

class ITransferFunctionView;

class CTransferFunctionPane : public CDockablePane
{
  public:
    static constexpr UINT IDD_PANE = 33130;
    static constexpr UINT IDC_EDITOR = 1000;

    // Loads the built-in functions, then the user's from the application-data folder.
    CTransferFunctionPane();
    // Writes the user's functions back (the file goes when there are none).
    ~CTransferFunctionPane() override;

    // The 18 built-in functions, then those of the file; m_nBuiltIn counts the former.
    void AddBuiltInFunctions();
    // The user's functions of "tfunctions.dat" in the application-data folder, appended to the list.
    static void LoadTransferFunctions(std::vector<CTransferFunction>& list);
    // Writes the functions from m_nBuiltIn on; false when the file could not be written.
    bool SaveTransferFunctions() const;
    // The file's full path; empty without an application-data folder.
    static std::string GetTransferFunctionsPath();

    // The list entry becomes a copy of the editor's function (name included).
    void SaveFunction(int nIndex);
    // Asks a name and appends the editor's function under it as a new user function.
    void NewFunction();
    // Removes the selected user function; the one before it becomes current.
    void DeleteFunction();

    // Shows the pane when hidden and hides it when shown.
    void TogglePane() { ShowPane(!IsVisible(), FALSE, TRUE); }

    // The editor's function: what the transfer-function model renders through.
    const CTransferFunction& GetEditedFunction() const { return m_wndEditor.GetTransferFunction(); }
    CWndTransferFunction& GetEditor() { return m_wndEditor; }
    CDlgTransferFunction& GetToolStrip() { return m_dlgTransferFunction; }

    // How the pane and its editor find the 3D view (through the document); set before creating the pane.
    void Set3DViewSource(std::function<ITransferFunctionView*()> fnGet3DView);
    ITransferFunctionView* Get3DView() const;

    int OnCreate() override;
    void OnSize(UINT nType, int cx, int cy) override;

    CDlgTransferFunction m_dlgTransferFunction;
    std::vector<CTransferFunction> m_vFunctions;
    int m_nBuiltIn = 0;
    int m_nCurrent = 0;
    CWndTransferFunction m_wndEditor;

  private:
    void FillFunctionList();
};
