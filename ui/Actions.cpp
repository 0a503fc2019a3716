/*
 * Builds a screen's strip of text-only buttons and its popup menu. The bar keeps a stretch as the
 * last item of its layout, and the add methods place widgets in front of it, so the buttons pack
 * to the left. A menu item made for a button passes its trigger to clickButton, which reaches the
 * button's handlers even when the button is disabled. The item's enabled state is not linked to
 * the button by a signal: followButton copies it once per call.
 */
#include "ui/Actions.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>

namespace ui {

SpeedButton::SpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, QColor(0x00, 0x00, 0x80));   // navy captions; grey when off
    setPalette(pal);
}

void SpeedButton::setCaption(const QString &caption)
{
    setText(caption);
    QString plain = caption;
    // The copy is needed because remove() edits the string in place: the button keeps "&Novo" with
    // its mnemonic, while screen readers get "Novo".
    setAccessibleName(plain.remove(QLatin1Char('&')));
}

void SpeedButton::setHint(const QString &hint)
{
    setToolTip(hint);
    setStatusTip(hint);
    setAccessibleDescription(hint);
}

void clickButton(QAbstractButton *button)
{
    if (!button)
        return;
    // click() does nothing on a disabled button, so clicked is emitted by hand there. That path
    // sends no pressed or released and toggles nothing.
    if (button->isEnabled())
        button->click();
    else
        Q_EMIT button->clicked(button->isChecked());
}

ToolBar::ToolBar(QWidget *parent, QSize buttonSize)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_buttonSize(buttonSize)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // This stretch must stay last, which is why later inserts use count() - 1: with two buttons
    // the count is 3 and the next one goes to index 2.
    m_layout->addStretch(1);
}

SpeedButton *ToolBar::addButton(SpeedButton *button)
{
    button->setParent(this);
    button->setMinimumSize(m_buttonSize);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_layout->insertWidget(m_layout->count() - 1, button);
    return button;
}

QWidget *ToolBar::addSeparator(int width)
{
    auto *separator = new QWidget(this);
    separator->setFixedWidth(width);
    m_layout->insertWidget(m_layout->count() - 1, separator);
    return separator;
}

SpeedButton *ToolBar::insertButton(QWidget *before, SpeedButton *button)
{
    button->setParent(this);
    button->setMinimumSize(m_buttonSize);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // indexOf gives -1 for a widget that is not on the bar; the button then goes to the end, as
    // with addButton.
    const int index = m_layout->indexOf(before);
    m_layout->insertWidget(index < 0 ? m_layout->count() - 1 : index, button);
    return button;
}

QWidget *ToolBar::insertSeparator(QWidget *before, int width)
{
    auto *separator = new QWidget(this);
    separator->setFixedWidth(width);
    const int index = m_layout->indexOf(before);
    m_layout->insertWidget(index < 0 ? m_layout->count() - 1 : index, separator);
    return separator;
}

void ToolBar::addStretch()
{
    // Both stretches have factor 1 and share the free space equally; widgets added later land
    // between them.
    m_layout->insertStretch(m_layout->count() - 1, 1);
}

QAction *addMenuItem(QMenu *menu, QWidget *form, const QList<QKeySequence> &shortcuts)
{
    auto *item = new QAction(menu);
    item->setShortcuts(shortcuts);
    item->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(item);
    form->addAction(item);   // shortcuts work while the menu is closed
    return item;
}

QAction *addMenuItem(QMenu *menu, QWidget *form, QAbstractButton *button, const QList<QKeySequence> &shortcuts)
{
    QAction *item = addMenuItem(menu, form, shortcuts);
    // The button is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(item, &QAction::triggered, button, [button] { clickButton(button); });
    return item;
}

QAction *addMenuSeparator(QMenu *menu)
{
    return menu->addSeparator();
}

void setContextMenu(QWidget *form, QMenu *menu)
{
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in form coordinates, but popup() needs screen coordinates.
    QObject::connect(form, &QWidget::customContextMenuRequested, menu,
                     [form, menu](const QPoint &position) { menu->popup(form->mapToGlobal(position)); });
}

void followButton(QAction *item, const QAbstractButton *button)
{
    if (item && button)
        item->setEnabled(button->isEnabled());
}

} // namespace ui
