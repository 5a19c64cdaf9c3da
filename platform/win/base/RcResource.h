// The compiled form of the dialog and menu templates, as the build generates them, and their lookup.
#pragma once

#include <cstdint>
#include <span>

struct RcControl
{
    const char* statement; // the template keyword: "PUSHBUTTON", "CONTROL", ...
    const char16_t* text;  // UTF-16, never null
    int id;
    const char* windowClass; // "Button", "Static", "Edit", "ComboBox", "ListBox" or a common-control class
    uint32_t style;
    uint32_t exStyle;
    int x, y, cx, cy; // dialog units
};

struct RcDialog
{
    int id;
    int x, y, cx, cy;
    uint32_t style;
    uint32_t exStyle;
    const char16_t* caption;
    const char16_t* fontFace;
    int fontSize;
    int fontWeight;
    bool italic;
    const RcControl* controls;
    int controlCount;

    std::span<const RcControl> Controls() const { return {controls, static_cast<size_t>(controlCount)}; }
};

enum : uint32_t
{
    RC_MENU_POPUP = 0x10,
    RC_MENU_SEPARATOR = 0x800,
    RC_MENU_GRAYED = 0x1,
    RC_MENU_CHECKED = 0x8
};

struct RcMenuItem
{
    const char16_t* text;
    int id;
    uint32_t flags;
    const RcMenuItem* children;
    int childCount;

    std::span<const RcMenuItem> Children() const { return {children, static_cast<size_t>(childCount)}; }
};

struct RcMenu
{
    int id;
    const RcMenuItem* items;
    int itemCount;

    std::span<const RcMenuItem> Items() const { return {items, static_cast<size_t>(itemCount)}; }
};

// Defined by the program's generated resource tables; null for an unknown id.
const RcDialog* FindDialogResource(int id);
const RcMenu* FindMenuResource(int id);
std::span<const RcDialog> AllDialogResources();
std::span<const RcMenu> AllMenuResources();
