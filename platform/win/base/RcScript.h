// Reader of the strict DIALOGEX/MENU subset of resource scripts that the dialog templates are kept in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The grammar, one statement per line:
//   id DIALOGEX x, y, cx, cy              id MENU
//   STYLE flags | EXSTYLE flags           BEGIN
//   CAPTION "text"                          POPUP "text"
//   FONT size, "face"[, weight, italic, charset]  BEGIN
//   BEGIN                                       MENUITEM "text", id[, GRAYED|CHECKED]
//     PUSHBUTTON "text", id, x, y, cx, cy[, style[, exstyle]]   MENUITEM SEPARATOR
//     (also DEFPUSHBUTTON LTEXT CTEXT RTEXT GROUPBOX CHECKBOX AUTOCHECKBOX RADIOBUTTON ICON)
//     EDITTEXT / COMBOBOX / LISTBOX id, x, y, cx, cy[, style[, exstyle]]
//     CONTROL "text", id, "class", style, x, y, cx, cy[, exstyle]
//   END                                       END
//                                           END
// Ids are numbers; flags are numbers or known style names joined by '|', with
// "NOT name" removing a bit; strings are UTF-8 with "" and the \n \r \t \\ \"
// escapes; "//" starts a comment. Anything else is an error with its line.
class RcScript
{
  public:
    struct Control
    {
        std::string statement;
        std::u16string text;
        int id = 0;
        std::string windowClass;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        int x = 0, y = 0, cx = 0, cy = 0;
    };
    struct Dialog
    {
        int id = 0;
        int x = 0, y = 0, cx = 0, cy = 0;
        uint32_t style = 0;
        uint32_t exStyle = 0;
        std::u16string caption;
        std::u16string fontFace;
        int fontSize = 8;
        int fontWeight = 400;
        bool italic = false;
        std::vector<Control> controls;
    };
    struct MenuItem
    {
        std::u16string text;
        int id = 0;
        uint32_t flags = 0;
        std::vector<MenuItem> children;
    };
    struct Menu
    {
        int id = 0;
        std::vector<MenuItem> items;
    };

    // False with a message naming the line when the text leaves the subset.
    bool Parse(std::string_view text);
    const std::string& Error() const { return m_error; }

    std::vector<Dialog> dialogs;
    std::vector<Menu> menus;

  private:
    std::string m_error;
};
