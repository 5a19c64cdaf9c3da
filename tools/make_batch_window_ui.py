#!/usr/bin/env python3
"""Writes the layout of a batch window: the source folder row, the frame's check boxes, the window's
own controls (a fragment of <item> elements), the processed-files log and the button row.

    make_batch_window_ui.py OUT.ui CLASS "Window Title" ACTION_BUTTON "Action text"
                            [--no-suffix] [--no-overwrite] [--no-log] [--extra FRAGMENT.xml]

The result is committed under resources/mac/viewer/batch/ and may be edited by hand afterwards.
"""
import argparse
from xml.sax.saxutils import escape


def check(name, text, checked):
    state = "true" if checked else "false"
    return (f'<item><widget class="QCheckBox" name="{name}"><property name="text"><string>{escape(text)}</string>'
            f'</property><property name="checked"><bool>{state}</bool></property></widget></item>')


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("cls")
    p.add_argument("title")
    p.add_argument("action")
    p.add_argument("action_text")
    p.add_argument("--no-suffix", action="store_true")
    p.add_argument("--no-overwrite", action="store_true")
    p.add_argument("--no-log", action="store_true")
    p.add_argument("--extra")
    a = p.parse_args()
    extra = open(a.extra).read() if a.extra else ""
    checks = [check("checkIncludeSubdirectories", "Include subfolders", True)]
    if not a.no_overwrite:
        checks.append(check("checkOverwritePrompt", "Ask before replacing an existing file", True))
    if not a.no_suffix:
        checks.append(check("checkAddSuffix", "Add a suffix to the file name (otherwise replace the file)", True))
    log = ("" if a.no_log else
           '  <item><widget class="QLabel"><property name="text"><string>Processed files:</string></property></widget></item>\n'
           '  <item><widget class="NSTextView" name="textViewProcessedFiles"><property name="minimumSize"><size>'
           '<width>520</width><height>180</height></size></property><property name="readOnly"><bool>true</bool>'
           '</property><property name="lineWrapMode"><enum>QPlainTextEdit::NoWrap</enum></property></widget></item>\n')
    ui = f'''<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>{a.cls}</class>
 <widget class="QWidget" name="{a.cls}">
  <property name="windowTitle"><string>{escape(a.title)}</string></property>
  <layout class="QVBoxLayout" name="layout">
  <item><layout class="QHBoxLayout" name="folderRow"><item><widget class="QLabel"><property name="text"><string>Source folder:</string></property></widget></item><item><widget class="NSTextField" name="textFieldFolder"><property name="readOnly"><bool>true</bool></property><property name="minimumSize"><size><width>360</width><height>0</height></size></property></widget></item><item><widget class="QPushButton" name="buttonBrowse"><property name="text"><string>Browse...</string></property></widget></item></layout></item>
  {"".join(checks)}
{extra}{log}  <item><layout class="QHBoxLayout" name="buttons"><item><widget class="QPushButton" name="buttonHelp"><property name="text"><string>?</string></property></widget></item><item><spacer name="spacer"><property name="orientation"><enum>Qt::Horizontal</enum></property></spacer></item><item><widget class="QPushButton" name="buttonClose"><property name="text"><string>Close</string></property></widget></item><item><widget class="QPushButton" name="{a.action}"><property name="text"><string>{escape(a.action_text)}</string></property><property name="default"><bool>true</bool></property></widget></item></layout></item>
  </layout>
 </widget>
 <customwidgets>
  <customwidget><class>NSBox</class><extends>QGroupBox</extends><container>1</container></customwidget>
  <customwidget><class>NSTextField</class><extends>QLineEdit</extends></customwidget>
  <customwidget><class>NSTextView</class><extends>QPlainTextEdit</extends></customwidget>
  <customwidget><class>NSComboBox</class><extends>QComboBox</extends></customwidget>
  <customwidget><class>NSSlider</class><extends>QSlider</extends></customwidget>
  <customwidget><class>NSStepper</class><extends>QSpinBox</extends></customwidget>
  <customwidget><class>NSPopUpButton</class><extends>QComboBox</extends></customwidget>
  <customwidget><class>NSMatrix</class><extends>QWidget</extends></customwidget>
 </customwidgets>
</ui>
'''
    with open(a.out, "w") as f:
        f.write(ui)


if __name__ == "__main__":
    main()
