/*
 * Turns a dialog template into Qt widgets that behave like Windows controls. Build derives the
 * pixel size of a dialog unit from the font and has CreateControl make each control, which carries
 * its id, styles and class in qm_ properties. Painting, notification and layout read those
 * properties back later. What the user does goes out as WM_COMMAND, WM_NOTIFY or WM_HSCROLL to the
 * window object of the control's parent widget. FinishLayout comes after the dialog has set its
 * texts: it widens controls, then heightens them, and mirrors a right-to-left window last.
 */
#include "CDialogBuilder.h"

#include "BidiText.h"

#include "CSpinButtonCtrl.h"
#include "CTreeCtrl.h"
#include "CWnd.h"
#include "ITextMeasurer.h"
#include "QPainterCanvas.h"
#include "QtConvert.h"
#include "QtFonts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QStyledItemDelegate>
#include <map>
#include <cstring>

namespace
{
// Compares the whole kind under the mask, because kinds share bits: BS_AUTOCHECKBOX, 0x3, has two
// bits in common with BS_OWNERDRAW, 0xB, and a bit test would take it for owner-drawn.
bool OwnerDrawn(const QWidget* w, DWORD mask, DWORD kind)
{
    return (w->property("qm_style").toUInt() & mask) == kind;
}

// Call it from a paintEvent, the place where Qt lets a painter open on a widget. The drawing goes
// to the control's own window object, not its parent's, and without one nothing is painted. The
// struct and its canvas live for this one call, so DrawItem must not keep them.
void PaintOwnerDrawn(QWidget* w, UINT type)
{
    CWnd* wnd = CWnd::FromHandlePermanent(w);
    QPainter painter(w);
    if (!wnd) return;
    QPainterCanvas canvas(painter, *GetTextMeasurer());
    DRAWITEMSTRUCT d;
    d.CtlType = type;
    d.CtlID = static_cast<UINT>(w->property("qm_id").toInt());
    d.itemState = w->isEnabled() ? 0u : static_cast<UINT>(ODS_DISABLED);
    d.hwndItem = w;
    d.pCanvas = &canvas;
    d.rcItem = CRect(0, 0, w->width(), w->height());
    wnd->DrawItem(&d);
}

class DialogWidget : public QDialog
{
  public:
    using QDialog::QDialog;

  protected:
    // Gets the keys the focused control did not use up. Escape and Enter become commands, so
    // CDialog::OnCancel and OnOK, or an override, decide whether the dialog ends.
    void keyPressEvent(QKeyEvent* e) override
    {
        CWnd* wnd = CWnd::FromHandlePermanent(this);
        if (!wnd) return QDialog::keyPressEvent(e);
        if (e->key() == Qt::Key_Escape)
        {
            wnd->SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        {
            // Enter means IDOK unless an enabled default button among the direct children says
            // otherwise. A default button with id 7 sends command 7; a disabled one is passed over
            // and IDOK goes out.
            int id = IDOK;
            for (auto* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
                if (b->isDefault() && b->isEnabled()) id = b->property("qm_id").toInt();
            wnd->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), 0);
            e->accept();
            return;
        }
        QDialog::keyPressEvent(e);
    }
    // Ignoring the event keeps the window up; it goes away when the handler of IDCANCEL ends the
    // dialog.
    void closeEvent(QCloseEvent* e) override
    {
        // The close box is a Cancel, which the dialog handles as it likes.
        e->ignore();
        if (CWnd* wnd = CWnd::FromHandlePermanent(this))
            wnd->SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
    }
    // QDialog's own versions would hide the window without EndDialog, leaving the nested loop of
    // DoModal running behind a window that is gone.
    void reject() override {}
    void accept() override {}
};

class PushButton : public QPushButton
{
  public:
    using QPushButton::QPushButton;

  protected:
    // The style is read at each paint, since CreateControl sets qm_style after the constructor has
    // run.
    void paintEvent(QPaintEvent* e) override
    {
        if (OwnerDrawn(this, BS_TYPEMASK, BS_OWNERDRAW))
            PaintOwnerDrawn(this, ODT_BUTTON);
        else
            QPushButton::paintEvent(e);
    }
};

void Notify(QWidget* control, WORD code);

// A static text tells its owner of a click (STN_CLICKED, which is BN_CLICKED's code) when it has SS_NOTIFY.
class StaticText : public QLabel
{
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (OwnerDrawn(this, SS_TYPEMASK, SS_OWNERDRAW))
            PaintOwnerDrawn(this, ODT_STATIC);
        else
            QLabel::paintEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing the mouse outside the label cancels the click, as with a button.
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && (property("qm_style").toUInt() & SS_NOTIFY) && rect().contains(e->pos()))
            Notify(this, BN_CLICKED);
    }
};

// A trackbar tells its owner of the user's moves (WM_HSCROLL), of the end of a move (TB_ENDTRACK) and of
// letting the mouse go (NM_RELEASEDCAPTURE); moves the program makes stay silent.
class TrackBar : public QSlider
{
  public:
    // Qt emits actionTriggered for an action of the user before the value changes. The action is
    // remembered here, and sliderChange reports it once the new value is in place.
    explicit TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
    {
        QObject::connect(this, &QAbstractSlider::actionTriggered, this,
                         [this](int action) { m_action = action; });
    }

  protected:
    // A change without a remembered action, such as a plain setValue, sends nothing. For a page
    // step by the user the action is stored first, then the value changes, and TB_PAGEDOWN or
    // TB_PAGEUP goes out with the new value.
    void sliderChange(SliderChange change) override
    {
        QSlider::sliderChange(change);
        if (change != SliderValueChange || m_action < 0) return;
        const UINT code = Code(m_action);
        // Cleared before the message goes out, because the handler may set the slider itself and
        // that change must not be reported as another move.
        m_action = -1;
        Scroll(code);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_captured = true;
        QSlider::mousePressEvent(e);
    }
    // Sends the two notices in a fixed order, TB_ENDTRACK and then NM_RELEASEDCAPTURE, after the
    // base class has settled the final value. A release without a press on this slider sends
    // neither.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QSlider::mouseReleaseEvent(e);
        if (!m_captured) return;
        m_captured = false;
        // The owner may destroy the trackbar while it handles TB_ENDTRACK; the guard then stops
        // the method before it touches its own members again.
        const QPointer<QWidget> alive(this);
        Scroll(TB_ENDTRACK);
        if (!alive) return;
        if (CWnd* owner = CWnd::FromHandle(parentWidget()))
        {
            NMHDR nm;
            nm.hwndFrom = this;
            nm.idFrom = static_cast<UINT_PTR>(property("qm_id").toInt());
            nm.code = NM_RELEASEDCAPTURE;
            owner->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QSlider::keyReleaseEvent(e);
        // A held key produces auto-repeated releases too. Skipping them leaves one TB_ENDTRACK for
        // the real release.
        if (!e->isAutoRepeat()) Scroll(TB_ENDTRACK);
    }

  private:
    static UINT Code(int action)
    {
        switch (action)
        {
        case SliderSingleStepAdd:
            return TB_LINEDOWN;
        case SliderSingleStepSub:
            return TB_LINEUP;
        case SliderPageStepAdd:
            return TB_PAGEDOWN;
        case SliderPageStepSub:
            return TB_PAGEUP;
        case SliderToMinimum:
            return TB_TOP;
        case SliderToMaximum:
            return TB_BOTTOM;
        default:
            // Dragging the handle arrives as Qt's SliderMove, which has no case of its own and
            // ends here.
            return TB_THUMBTRACK;
        }
    }
    // The position travels in the high word, so it keeps 16 bits: a value of -1 arrives as 0xFFFF.
    // The receiver can read the full value from the widget in lParam.
    void Scroll(UINT code)
    {
        if (CWnd* owner = CWnd::FromHandle(parentWidget()))
            owner->SendMessage(WM_HSCROLL, MAKELONG(static_cast<WORD>(code), static_cast<WORD>(value())),
                               reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
    }

    // The user action not yet reported, or -1 for none.
    int m_action = -1;
    bool m_captured = false;
};

// An up-down control: two arrow buttons stacked, repeating while held.
class UpDown : public QWidget
{
  public:
    // The two buttons share the height evenly and carry no qm_id, so the layout code does not take
    // them for template controls.
    explicit UpDown(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const bool upper : {true, false})
        {
            auto* b = new QToolButton(this);
            b->setArrowType(upper ? Qt::UpArrow : Qt::DownArrow);
            b->setObjectName(upper ? QStringLiteral("up") : QStringLiteral("down"));
            // With auto-repeat a held button emits clicked again and again, and each one is a
            // step.
            b->setAutoRepeat(true);
            // Clicking an arrow must not pull the focus out of the edit box beside it.
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            QObject::connect(b, &QToolButton::clicked, this,
                             [this, upper]() { CSpinButtonCtrl::Step(this, upper); });
            layout->addWidget(b);
        }
    }
};

// A list tells its owner of every left click in its rows area (NM_CLICK), on a row or not, once the click
// has changed the selection.
class ListClickFilter : public QObject
{
  public:
    // The tree is the filter's parent and deletes it. The filter is installed on the viewport,
    // because that is where Qt delivers an item view's mouse events.
    explicit ListClickFilter(QTreeWidget* tree) : QObject(tree), m_tree(tree) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint at = mouse->position().toPoint();
        // The filter sees the release before the tree does. The zero timer lets the tree handle it
        // and change the selection first; with the tree as its context, the call is dropped if the
        // tree is destroyed meanwhile.
        QTimer::singleShot(0, m_tree,
                           [tree = m_tree, at]()
                           {
                               CWnd* owner = CWnd::FromHandle(tree->parentWidget());
                               if (!owner) return;
                               NMITEMACTIVATE nm;
                               nm.hdr.hwndFrom = tree;
                               nm.hdr.idFrom = static_cast<UINT_PTR>(tree->property("qm_id").toInt());
                               nm.hdr.code = NM_CLICK;
                               // The cell is looked up when the timer fires, so a click past the
                               // last row gives -1 for both row and column.
                               const QModelIndex index = tree->indexAt(at);
                               nm.iItem = index.isValid() ? index.row() : -1;
                               nm.iSubItem = index.isValid() ? index.column() : -1;
                               // Moves the point from the viewport to the whole list, header
                               // included: under a header 24 pixels high, a click at y 10 is
                               // reported at 34.
                               const QPoint inList = at + tree->viewport()->pos();
                               nm.ptAction = CPoint(inList.x(), inList.y());
                               owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
                           });
        // The event is only watched, so the tree still gets it.
        return false;
    }

  private:
    QTreeWidget* m_tree;
};

// A list's cells in a right-to-left window read their numbers as the canvases do ("-500", "1.25 mm"),
// never "500-": the marks are added to what is drawn, not to the text the program reads back.
class ReadingOrderDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->direction == Qt::RightToLeft && !option->text.isEmpty())
            option->text = QString::fromStdU16String(BidiText::IsolateNumbers(option->text.toStdU16String()));
    }
};

// Sends WM_COMMAND to the direct parent's window object, if there is one. The id is cut to 16
// bits: id 1001 (0x3E9) with code 0xFDD9 gives a wParam of 0xFDD903E9.
void Notify(QWidget* control, WORD code)
{
    if (CWnd* parent = CWnd::FromHandle(control->parentWidget()))
        parent->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(control->property("qm_id").toInt()), code),
                            reinterpret_cast<LPARAM>(control));
}
} // namespace

CSize CDialogBuilder::BaseUnits(const GfxFont& font)
{
    // The system's rule: the average width of the 52 letters, rounded, and the line height.
    const CSize letters =
        GetTextMeasurer()->MeasureText(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", font);
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it. A total
    // of 338 gives 13, then 14 / 2 = 7, for an average of 6.5.
    return CSize((letters.cx / 26 + 1) / 2, letters.cy);
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. Position and size are rounded apart, so controls of equal template width stay equal in
// pixels wherever they stand. With a base width of 7, x 7 and cx 50 become 12 and 88, and the
// right edge is 100.
CRect CDialogBuilder::ToPixels(int x, int y, int cx, int cy, CSize base)
{
    const int left = MulDiv(x, base.cx, 4);
    const int top = MulDiv(y, base.cy, 8);
    return CRect(left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8));
}

// A missing or empty face and a size of zero or less fall back to defaults. The size is in tenths
// of a point: 9 becomes 90, and 0 becomes 80.
GfxFont CDialogBuilder::TemplateFont(const RcDialog& dialog)
{
    GfxFont f;
    f.face = dialog.fontFace && *dialog.fontFace ? dialog.fontFace : u"MS Shell Dlg";
    f.pointSize10 = (dialog.fontSize > 0 ? dialog.fontSize : 8) * 10;
    f.weight = dialog.fontWeight;
    f.italic = dialog.italic;
    return f;
}

// Picks the Qt widget by class name, ignoring case. An unknown class still gets a plain widget
// with id and geometry, so the result is not null and the rest of the layout holds. The signals
// are connected to Notify, which reads the id when it runs, after the properties at the end have
// been set.
QWidget* CDialogBuilder::CreateControl(const char* windowClass, DWORD style, DWORD exStyle,
                                       const CString& text, int id, QWidget* parent)
{
    const QString t = ToQString(text);
    QWidget* w = nullptr;
    const std::string cls(windowClass ? windowClass : "");
    auto is = [&](const char* name) { return strcasecmp(cls.c_str(), name) == 0; };
    if (is("Button"))
    {
        const DWORD kind = style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX)
            w = new QGroupBox(t, parent);
        else if ((kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                  kind == BS_AUTORADIOBUTTON) &&
                 (style & BS_PUSHLIKE))
        {
            // A check box or radio button drawn as a push button: pressed while checked. Radio buttons
            // join their group's exclusion below like the plain ones.
            auto* b = new PushButton(t, parent);
            // In a dialog Qt makes push buttons auto-default, and a focused one would then take
            // over Enter. The template alone names the default button.
            b->setAutoDefault(false);
            b->setCheckable(true);
            // A BS_CHECKBOX leaves its state to the program, but Qt has already toggled the button
            // when clicked arrives, so the toggle is undone. This connection is made before the
            // one that notifies: on an unchecked button the owner's handler still reads 0 from
            // GetCheck.
            if (kind == BS_CHECKBOX)
                QObject::connect(b, &QAbstractButton::clicked, b, [b](bool on) { b->setChecked(!on); });
            w = b;
        }
        else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE)
            w = new QCheckBox(t, parent);
        else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
            w = new QRadioButton(t, parent);
        else
        {
            auto* b = new PushButton(t, parent);
            b->setAutoDefault(false);
            b->setDefault(kind == BS_DEFPUSHBUTTON);
            w = b;
        }
        // A group box is no QAbstractButton and stays silent. The clicked signal does not come
        // from setChecked, so SetCheck does not notify the owner.
        if (auto* ab = qobject_cast<QAbstractButton*>(w))
            QObject::connect(ab, &QAbstractButton::clicked, ab, [ab]() { Notify(ab, BN_CLICKED); });
    }
    else if (is("Static"))
    {
        const DWORD kind = style & SS_TYPEMASK;
        if (kind == SS_ETCHEDFRAME || kind == SS_BLACKFRAME || kind == SS_ETCHEDHORZ || kind == SS_ETCHEDVERT)
        {
            auto* f = new QFrame(parent);
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
            w = f;
        }
        else
        {
            // Owner-drawn statics land here as well; StaticText tells them apart when it paints.
            auto* l = new StaticText(parent);
            if (kind == SS_ICON)
                l->setPixmap(
                    QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
            else
            {
                l->setText(t);
                // Without this the label would guess the format and could show a text with tags in
                // it as markup.
                l->setTextFormat(Qt::PlainText);
                l->setWordWrap(kind != SS_LEFTNOWORDWRAP);
                l->setAlignment((kind == SS_CENTER  ? Qt::AlignHCenter
                                 : kind == SS_RIGHT ? Qt::AlignRight
                                                    : Qt::AlignLeft) |
                                Qt::AlignTop);
            }
            w = l;
        }
    }
    else if (is("Edit"))
    {
        // ES_MULTILINE by itself is not enough: without a vertical scrolling style the control is
        // a single-line edit.
        if ((style & ES_MULTILINE) && (style & (WS_VSCROLL | ES_AUTOVSCROLL)))
        {
            auto* p = new QPlainTextEdit(parent);
            // Either horizontal scrolling style turns wrapping off, as long lines then scroll.
            p->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                       : QPlainTextEdit::WidgetWidth);
            p->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAsNeeded);
            p->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAsNeeded);
            p->setReadOnly(style & ES_READONLY);
            p->setPlainText(t);
            w = p;
        }
        else
        {
            auto* e = new QLineEdit(t, parent);
            if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
            e->setReadOnly(style & ES_READONLY);
            e->setFrame(style & WS_BORDER);
            // textEdited reports typing but not setText, so filling the box from the program does
            // not come back as EN_CHANGE.
            QObject::connect(e, &QLineEdit::textEdited, e, [e]() { Notify(e, EN_CHANGE); });
            w = e;
        }
    }
    else if (is("RichEdit20W") || is("RichEdit20A"))
    {
        // Formatted text; the rich-text box fills it.
        auto* e = new QTextEdit(parent);
        e->setReadOnly(style & ES_READONLY);
        e->setAcceptRichText(false);
        e->setLineWrapMode(QTextEdit::WidgetWidth);
        e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        w = e;
    }
    else if (is("ComboBox"))
    {
        auto* c = new QComboBox(parent);
        // The low two bits hold the kind: 1 and 2 have an edit field, 3 is a pure list.
        c->setEditable((style & 0x3) == CBS_DROPDOWN || (style & 0x3) == CBS_SIMPLE);
        // activated is emitted for a choice of the user and not for setCurrentIndex, so SetCurSel
        // stays silent.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated), c,
                         [c]() { Notify(c, CBN_SELCHANGE); });
        w = c;
    }
    else if (is("ListBox"))
        w = new QListWidget(parent);
    else if (is("SysListView32"))
    {
        // The list is a tree whose rows are all read as top-level items, which is why a row number
        // is an indexOfTopLevelItem below.
        auto* tree = new QTreeWidget(parent);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setColumnCount(1);
        tree->header()->setStretchLastSection(false);
        tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        // A double click tells the owner which cell it hit.
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                         [tree](QTreeWidgetItem* item, int column)
                         {
                             CWnd* owner = CWnd::FromHandle(tree->parentWidget());
                             if (!owner) return;
                             NMITEMACTIVATE nm;
                             nm.hdr.hwndFrom = tree;
                             nm.hdr.idFrom = static_cast<UINT_PTR>(tree->property("qm_id").toInt());
                             nm.hdr.code = NM_DBLCLK;
                             nm.iItem = tree->indexOfTopLevelItem(item);
                             nm.iSubItem = column;
                             const QRect r = tree->visualItemRect(item);
                             nm.ptAction = CPoint(r.left(), r.top());
                             owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
                         });
        tree->viewport()->installEventFilter(new ListClickFilter(tree));
        tree->setItemDelegate(new ReadingOrderDelegate(tree));
        // A change of the selection tells the owner (the row that now holds the current item, -1 none).
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree,
                         [tree]()
                         {
                             CWnd* owner = CWnd::FromHandle(tree->parentWidget());
                             if (!owner) return;
                             NMITEMACTIVATE nm;
                             nm.hdr.hwndFrom = tree;
                             nm.hdr.idFrom = static_cast<UINT_PTR>(tree->property("qm_id").toInt());
                             nm.hdr.code = LVN_ITEMCHANGED;
                             nm.iItem = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
                             owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
                         });
        w = tree;
    }
    else if (is("SysTreeView32"))
        w = new QTreeWidget(parent);
    else if (is("msctls_progress32"))
    {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
    }
    else if (is("msctls_trackbar32"))
    {
        auto* slider = new TrackBar(parent);
        slider->setRange(0, 100);
        slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
        w = slider;
    }
    else if (is("msctls_updown32"))
        w = new UpDown(parent);
    else if (is("SysTabControl32"))
    {
        auto* bar = new QTabBar(parent);
        bar->setExpanding(false);
        bar->setDrawBase(true);
        // Only the user's changes notify; the tab control's own SetCurSel blocks the signal.
        QObject::connect(bar, &QTabBar::currentChanged, bar, [bar]() { Notify(bar, 0xFDD9); });
        w = bar;
    }
    else
        w = new QWidget(parent);
    w->setObjectName(QString::number(id));
    // Having this property marks a widget as a template control. A control added by other means
    // takes part in the fitting and mirroring only when it has one.
    w->setProperty("qm_id", id);
    w->setProperty("qm_style", static_cast<uint>(style));
    w->setProperty("qm_exstyle", static_cast<uint>(exStyle));
    w->setProperty("qm_class", QString::fromStdString(cls));
    w->setEnabled(!(style & WS_DISABLED));
    // A tab stop takes focus by Tab and by click. Edits and combo boxes without the style can
    // still be clicked into; other controls without it take no focus.
    w->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus
                                           : (is("Edit") || is("ComboBox") ? Qt::ClickFocus : Qt::NoFocus));
    // Controls made after their window is shown need showing themselves.
    w->setVisible(style & WS_VISIBLE);
    // Done last, when the widget already carries its id, styles and class.
    if (is("SysTreeView32")) CTreeCtrl::Wire(w);
    return w;
}

namespace
{
// After a removal the loop steps over the character that moved into the gap, which is how one of a
// pair survives. "A&&B" loses the first '&' at index 1, goes on at index 2 and ends as "A&B";
// "&File" ends as "File".
QString ShownText(QString text)
{
    // A single '&' marks the mnemonic and takes no room; "&&" shows one.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('&')) text.remove(i, 1);
    return text;
}

// The controls a template placed (or the program added), in the window's own coordinates.
QList<QWidget*> TemplateControls(QWidget* window)
{
    // Leaves out helper widgets without an id, and windows of their own that merely have this one
    // as parent.
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("qm_id").isValid() && !w->isWindow()) out << w;
    return out;
}

// A box is something that can hold other controls: a group box or a bare frame. Labels, lists and
// text edits derive from QFrame too, so the frame must be exactly that class.
bool IsBox(const QWidget* w)
{
    return qobject_cast<const QGroupBox*>(w) != nullptr ||
           (qobject_cast<const QFrame*>(w) && !qobject_cast<const QLabel*>(w) &&
            w->metaObject() == &QFrame::staticMetaObject);
}

// Whether the label's text, wrapped at the width, stands in its height.
bool WrapsInto(const QLabel* label, int width)
{
    const QString text = ShownText(label->text());
    const QFontMetrics fm(label->font());
    // The height given is practically unlimited, so the result shows what the text really takes.
    // Its width can still exceed the limit when a single word is longer than the line, hence both
    // tests below.
    const QRect used = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return used.width() <= width && used.height() <= label->height() + 1;
}
} // namespace

// Returns the width the text asks for, or 0 when the control makes no demand. The result may be
// less than the present width; callers grow a control and do not shrink it.
int CDialogBuilder::TextWidthNeeded(const QWidget* control)
{
    const QFontMetrics fm(control->font());
    if (const auto* label = qobject_cast<const QLabel*>(control))
    {
        if (label->text().isEmpty() || label->property("qm_class").toString().compare(QLatin1String("Static"),
                                                                                          Qt::CaseInsensitive) != 0)
            return 0;
        const QString text = ShownText(label->text());
        int single = 0;
        // Explicit line breaks stay, so the longest line counts, with one pixel to spare.
        for (const QString& line : text.split(QLatin1Char('\n')))
            single = std::max(single, fm.horizontalAdvance(line) + 1);
        if (single <= label->width() || !label->wordWrap()) return single;
        // A wrapping label needs the least width at which its lines stand in its height.
        for (int width = label->width(); width < single; width += 4)
            if (WrapsInto(label, width)) return width;
        // Reached when no step of 4 pixels was enough. For a label 100 wide whose longest line
        // needs 210, the widths 100, 104 and on to 208 are tried before the full 210 is taken.
        return single;
    }
    // Two line heights are added to the title for the frame at its ends.
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title().isEmpty() ? 0 : fm.horizontalAdvance(ShownText(box->title())) + 2 * fm.height();
    if (const auto* check = qobject_cast<const QCheckBox*>(control))
        return check->text().isEmpty() ? 0 : check->sizeHint().width();
    if (const auto* radio = qobject_cast<const QRadioButton*>(control))
        return radio->text().isEmpty() ? 0 : radio->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
    {
        // A button with an icon keeps its template size, whatever its text.
        if (button->text().isEmpty() || !button->icon().isNull()) return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        const QSize text(fm.horizontalAdvance(ShownText(button->text())), fm.height());
        // The style adds its own padding and frame, so the result follows the platform's look.
        return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
    }
    return 0;
}

// Measures a wrapping label at its present width, so the widths must be final before this is
// asked. Group boxes are not covered and return 0; they grow with what they hold.
int CDialogBuilder::TextHeightNeeded(const QWidget* control)
{
    const QFontMetrics fm(control->font());
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(control))
    {
        if (label->property("qm_class").toString().compare(QLatin1String("Static"), Qt::CaseInsensitive) != 0)
            return 0;
        text = ShownText(label->text());
        if (text.isEmpty()) return 0;
        const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
        return fm.boundingRect(QRect(0, 0, std::max(label->width(), 1), 1 << 20), flags, text).height();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
    {
        if (button->text().isEmpty() || !button->icon().isNull()) return 0;
        text = ShownText(button->text());
        // Buttons are not wrapped here: the height follows from the explicit line breaks alone.
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        // A push button's frame needs a pixel above and below its text.
        return lines * fm.height() + (qobject_cast<const QPushButton*>(control) ? 2 : 0);
    }
    return 0;
}

namespace
{
// Grows each control whose text is taller than it. Every control, anywhere across the window, that
// starts at or below a grown control's old bottom moves down by the growth, so rows stay aligned; what
// spans that bottom (the boxes around it, a list beside it) grows with it.
bool FitHeights(QWidget* window, const QList<QWidget*>& controls)
{
    // Controls that end at the same line share one cut with the largest growth: needs of 5 and 9
    // pixels there give 9, not 14. Different bottoms make cuts of their own, and those add up.
    std::map<int, int> cuts; // old bottom edge (exclusive) -> growth there
    for (const QWidget* w : controls)
    {
        // A pixel of the descent may touch the edge, as the templates' Latin texts do at their own size;
        // a taller line (CJK, Devanagari) would lose the bottom of its glyphs and grows.
        const int need = CDialogBuilder::TextHeightNeeded(w);
        if (need <= w->height() + 1) continue;
        int& growth = cuts[w->geometry().bottom() + 1];
        growth = std::max(growth, need - w->height());
    }
    if (cuts.empty()) return false;
    // Sums the growth of all cuts at or above a height, in old coordinates throughout. With cuts
    // of 6 at 40 and 4 at 80, a y of 50 moves by 6 and a y of 80 by 10.
    auto shift = [&](int y)
    {
        int by = 0;
        for (const auto& [cut, growth] : cuts)
            if (cut <= y) by += growth;
        return by;
    };
    for (QWidget* w : controls)
    {
        const QRect g = w->geometry();
        // Both edges are shifted from the old geometry. With a single cut of 6 at 40, a control
        // from 20 to 40 becomes 20 to 46, one starting at 40 moves to 46, and a box from 10 to 100
        // becomes 10 to 106. QRect::bottom is the last row inside, hence the + 1 below.
        const int top = g.top() + shift(g.top());
        // The bottom edge (exclusive) moves with the cuts at or above it, its own included.
        const int bottom = g.bottom() + 1 + shift(g.bottom() + 1);
        w->setGeometry(g.left(), top, g.width(), bottom - top);
    }
    int total = 0;
    for (const auto& cut : cuts) total += cut.second;
    const QSize size(window->width(), window->height() + total);
    // A window of fixed size would ignore the resize, so its limits are moved first. The same is
    // done after widening.
    if (window->minimumSize() == window->maximumSize()) window->setFixedSize(size);
    window->resize(size);
    return true;
}
} // namespace

bool CDialogBuilder::FitTexts(QWidget* window)
{
    // Widths come first: a label that has become wider may need fewer lines and so less height.
    // The result is kept apart so that FitHeights runs whether or not anything was widened.
    bool grew = FitWidths(window);
    return FitHeights(window, TemplateControls(window)) || grew;
}

bool CDialogBuilder::FitWidths(QWidget* window)
{
    QList<QWidget*> controls = TemplateControls(window);
    // Left to right, so that a control moved along by an earlier one is fitted where it ends up.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    // The margin is the narrowest gap between a control and the right edge, but at least 4. It is
    // measured before anything moves and kept at the end: in a window 300 wide whose last control
    // ends at 290 it is 10, and if that control grows to end at 320 the window becomes 330.
    int margin = window->width();
    for (const QWidget* w : controls)
        margin = std::min(margin, window->width() - (w->geometry().right() + 1));
    margin = std::max(margin, 4);
    bool grew = false;
    for (QWidget* w : controls)
    {
        // Widths are read afresh on each turn, so a control already widened as part of an earlier
        // column passes here.
        if (TextWidthNeeded(w) <= w->width()) continue;
        // A column of like controls (the buttons beside a list) keeps one width: the controls of the
        // same kind, x and width that follow one another down the window with no more than a row's gap
        // between them. Like controls far apart at the same x belong to other rows and keep theirs.
        QList<QWidget*> column{w};
        // The list grows while it is walked, so the index must be used and not an iterator. Each
        // new member can bring in the next: a button reaches the one just below, and that one
        // reaches the third, which is too far from the first.
        for (qsizetype i = 0; i < column.size(); ++i)
        {
            const QRect near = column[i]->geometry();
            const int gap = near.height();
            for (QWidget* other : controls)
                if (!column.contains(other) && other->x() == w->x() && other->width() == w->width() &&
                    other->metaObject() == w->metaObject() && other->geometry().top() <= near.bottom() + gap &&
                    other->geometry().bottom() >= near.top() - gap)
                    column << other;
        }
        int need = 0;
        for (const QWidget* member : column) need = std::max(need, TextWidthNeeded(member));
        // Positive, because w is itself a member and needs more than its width.
        const int delta = need - w->width();
        // What stands to the right of the column in its rows moves along, and the boxes around it
        // widen; each once, however many of the column's rows it spans.
        QList<QWidget*> holders, moving;
        for (QWidget* member : column)
        {
            const QRect old = member->geometry();
            // The range starts as the control's own rows and is stretched to those of the boxes
            // around it. The box is about to widen, so whatever stands beside it must move even
            // when it is not level with the control.
            int top = old.top(), bottom = old.bottom();
            for (QWidget* box : controls)
                if (!column.contains(box) && IsBox(box) && box->geometry().contains(old))
                {
                    if (!holders.contains(box)) holders << box;
                    top = std::min(top, box->geometry().top());
                    bottom = std::max(bottom, box->geometry().bottom());
                }
            for (QWidget* other : controls)
            {
                const QRect g = other->geometry();
                if (column.contains(other) || holders.contains(other) || moving.contains(other)) continue;
                // right() is the last pixel inside, so a neighbour overlapping by up to two pixels
                // still counts as standing to the right. For a control at x 10 and 50 wide that
                // means a left edge from 58 on.
                if (g.left() >= old.right() - 1 && g.top() <= bottom && g.bottom() >= top) moving << other;
            }
        }
        // What a moving box holds moves with it.
        for (qsizetype i = 0; i < moving.size(); ++i)
            if (IsBox(moving[i]))
                for (QWidget* inner : controls)
                    if (!moving.contains(inner) && !column.contains(inner) &&
                        moving[i]->geometry().contains(inner->geometry()))
                        moving << inner;
        // A box can stand to the right of one member and hold another. It then moves and is not
        // widened as well.
        holders.removeIf([&](QWidget* box) { return moving.contains(box); });
        // Geometry changes only from here on, since the searches above compare the old rectangles
        // of all controls.
        for (QWidget* member : column) member->resize(member->width() + delta, member->height());
        for (QWidget* box : holders) box->resize(box->width() + delta, box->height());
        for (QWidget* other : moving) other->move(other->x() + delta, other->y());
        grew = true;
    }
    if (!grew) return false;
    int right = 0;
    for (const QWidget* w : controls) right = std::max(right, w->geometry().right() + 1);
    // The window only ever grows here; one with room to spare keeps its width.
    if (right + margin > window->width())
    {
        const QSize size(right + margin, window->height());
        if (window->minimumSize() == window->maximumSize()) window->setFixedSize(size);
        window->resize(size);
    }
    return true;
}

// Keeps each control's size and turns its distance from the left edge into the same distance from
// the right: in a window 300 wide, a control at x 10 and 50 wide goes to 240. A second run would
// put everything back, so it must happen once per window.
void CDialogBuilder::Mirror(QWidget* window)
{
    const int width = window->width();
    for (QWidget* w : TemplateControls(window))
        w->move(width - w->x() - w->width(), w->y());
}

void CDialogBuilder::FinishLayout(QWidget* window)
{
    // A dialog may destroy its window while initialising, and CDialog::Create then passes null.
    if (!window) return;
    // The fitting grows controls to the right and can widen the window, so it must be over before
    // positions are mirrored against the final width.
    FitTexts(window);
    if (window->layoutDirection() == Qt::RightToLeft) Mirror(window);
}

// Creates the window and its controls in template order, which matters for radio groups and for
// up-down buddies. The window is returned hidden, with texts not yet fitted; the caller attaches
// it, lets the dialog initialise and then calls FinishLayout.
QWidget* CDialogBuilder::Build(const RcDialog& dialog, QWidget* parent)
{
    // A child dialog (a tool strip inside another window) lives in its parent; all others are windows.
    const bool child = (dialog.style & WS_CHILD) && parent;
    auto* window = new DialogWidget(child ? parent : (parent ? parent->window() : nullptr));
    // QDialog makes itself a separate window even with a parent; plain widget flags embed it.
    if (child) window->setWindowFlags(Qt::Widget);
    // Closing must not delete the widget: the dialog object still refers to it and destroys it
    // itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setProperty("qm_style", static_cast<uint>(dialog.style));
    window->setProperty("qm_exstyle", static_cast<uint>(dialog.exStyle));
    window->setProperty("qm_template", dialog.id);
    window->setWindowTitle(ToQString(dialog.caption));
    const GfxFont font = TemplateFont(dialog);
    // Set before the controls are made, so that they inherit it and are measured in the same font
    // as the dialog units.
    window->setFont(QtFonts::ToQFont(font));
    const CSize base = BaseUnits(font);
    const CRect size = ToPixels(0, 0, dialog.cx, dialog.cy, base);
    window->setFixedSize(QSize(size.Width(), size.Height()));
    // The limits from setFixedSize are lifted at once, so the fitting, or the program, can resize
    // the window.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size.Width(), size.Height());
    QWidget* previous = nullptr;
    // Radio buttons exclude each other within their group: from a control marked WS_GROUP up to the
    // next one so marked, not across the whole window.
    QButtonGroup* radios = nullptr;
    for (const RcControl& c : dialog.Controls())
    {
        QWidget* w = CreateControl(c.windowClass, c.style, c.exStyle, CString(c.text), c.id, window);
        // The control with the mark belongs to the new group itself. Radio buttons A (marked), B,
        // C (marked) and D form the pairs A, B and C, D.
        if (c.style & WS_GROUP) radios = nullptr;
        const DWORD buttonKind = c.style & BS_TYPEMASK;
        // The class is checked because the same low bits mean other things elsewhere: 0x4 is
        // ES_MULTILINE on an edit.
        auto* radio = strcasecmp(c.windowClass, "Button") == 0 &&
                              (buttonKind == BS_RADIOBUTTON || buttonKind == BS_AUTORADIOBUTTON)
                          ? qobject_cast<QAbstractButton*>(w)
                          : nullptr;
        if (radio)
        {
            if (!radios)
            {
                radios = new QButtonGroup(window);
                radios->setExclusive(true);
            }
            // Qt's auto-exclusion works across all radio buttons of one parent and would join the
            // groups, so the button group takes over.
            radio->setAutoExclusive(false);
            radios->addButton(radio);
        }
        const CRect r = ToPixels(c.x, c.y, c.cx, c.cy, base);
        // A combo box's template height is its dropped list; the box itself is one line.
        const int height = strcasecmp(c.windowClass, "ComboBox") == 0 ? MulDiv(12, base.cy, 8) : r.Height();
        w->setGeometry(r.left, r.top, r.Width(), height);
        // An up-down that takes the control before it as its buddy sits inside that control's edge.
        if (strcasecmp(c.windowClass, "msctls_updown32") == 0 && (c.style & UDS_AUTOBUDDY) && previous)
        {
            w->setProperty("qm_buddy", QVariant::fromValue(previous));
            const QRect b = previous->geometry();
            // The up-down takes at most half of its buddy, so a narrow edit keeps room for its
            // number.
            const int width = std::min(r.Width(), b.width() / 2);
            if (c.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))
            {
                const bool right = c.style & UDS_ALIGNRIGHT;
                // The buddy gives up the width the arrows take. With the buddy at x 100 and 60
                // wide and arrows 12 wide on the right, the buddy ends up 48 wide and the arrows
                // start at 148. Without an alignment style the two are linked but keep their
                // places.
                previous->setGeometry(right ? b.left() : b.left() + width, b.top(), b.width() - width,
                                      b.height());
                w->setGeometry(right ? b.right() + 1 - width : b.left(), b.top(), width, b.height());
            }
        }
        // Whatever kind of control came last is the next buddy, so an up-down must directly follow
        // its edit box in the template.
        previous = w;
    }
    return window;
}
