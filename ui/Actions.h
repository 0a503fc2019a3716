#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QToolButton>
#include <QWidget>

class QMenu;
class QHBoxLayout;

namespace ui {

// A toolbar button: caption under its glyph, a hint shown as tooltip and status text and read
// by screen readers. Like the speed buttons it replaces it takes no focus; the user reaches it
// through its mnemonic ("&Novo" is Alt+N) or the shortcut of its menu item.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setHint(const QString &hint);
    QString hint() const { return toolTip(); }
};

// Runs a button's click handlers as a click does. Menu items click their button this way, and
// screens "click" a button from code; the handlers run even while the button is switched off,
// because a menu item may stay available while its button is hidden.
void clickButton(QAbstractButton *button);

// The strip of speed buttons at the top of a screen. Buttons keep the size given here; hiding
// a button closes its gap.
class ToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBar(QWidget *parent = nullptr, QSize buttonSize = QSize(70, 26));

    SpeedButton *addButton(SpeedButton *button);
    // A fixed gap; the returned widget may be hidden like a button.
    QWidget *addSeparator(int width = 8);
    // The same, placed before a button or separator already on the bar.
    SpeedButton *insertButton(QWidget *before, SpeedButton *button);
    QWidget *insertSeparator(QWidget *before, int width = 8);
    void addStretch();
    QSize buttonSize() const { return m_buttonSize; }

private:
    QHBoxLayout *m_layout;
    QSize m_buttonSize;
};

// A popup-menu item that clicks a button. Its shortcuts work anywhere in the window of the
// form (the menu need not be open) while the item is enabled.
QAction *addMenuItem(QMenu *menu, QWidget *form, QAbstractButton *button,
                     const QList<QKeySequence> &shortcuts = {});
// A popup-menu item with a handler of its own.
QAction *addMenuItem(QMenu *menu, QWidget *form, const QList<QKeySequence> &shortcuts = {});
QAction *addMenuSeparator(QMenu *menu);
// Makes the menu the form's context menu: right click (or the menu key) anywhere in the form
// where the control under the mouse has no menu of its own.
void setContextMenu(QWidget *form, QMenu *menu);
// Menu item enabled state taken from a button (the screens copy button states to the menu).
void followButton(QAction *item, const QAbstractButton *button);

} // namespace ui
