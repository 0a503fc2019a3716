/*
 * Builds the frame of the small screens: a toolbar strip above an empty client area, and on top of
 * it a window that closes and moves between fields by keyboard. The base constructor lays out the
 * widgets; the derived one adds the button, the popup action and the key preview, then sets the
 * texts and calls FormCreate. The popup action ends in B_SairClick by clicking B_Sair, so both
 * ways of leaving share one handler.
 */
#include "framework/C_Form5.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/FormKeys.h"
#include "framework/ToolbarStrip.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/EnterNavigation.h"
#include "ui/EventGuard.h"

// --- TF_Global_Form5 ---------------------------------------------------------------------------

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const framework::ToolbarStrip strip = framework::createToolbarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.topMargin;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;
    Panel_Separator_1 = ToolBar1->addSeparator(5);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    layout->addWidget(Panel_ToolBar);

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientLayout = new QVBoxLayout(ClientArea);
    layout->addWidget(ClientArea, 1);

    // Qualified because a virtual call from a constructor stops at this class anyway; the derived
    // constructor calls its own version once its widgets exist.
    TF_Global_Form5::retranslateUi();
}

void TF_Global_Form5::retranslateUi()
{
    setWindowTitle(tr("<Inserir um Título>"));
}

// By the time Qt sends LanguageChange the object is complete, so the virtual call reaches the
// derived retranslateUi, which renews the base texts first.
void TF_Global_Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

// --- TF_Single_Form5 ---------------------------------------------------------------------------

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    // Replaces the dialog's whole set of flags, so the title bar offers just what is listed:
    // minimize and close, but no maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    B_Sair = new ui::SpeedButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    ToolBar1->addButton(B_Sair);
    connect(B_Sair, &QAbstractButton::clicked, this, [this] { ui::guard([this] { B_SairClick(); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = ui::addMenuItem(PopupMenu3, this, {QKeySequence(Qt::Key_Escape)});
    Sair1->setObjectName(QStringLiteral("Sair1"));
    connect(Sair1, &QAction::triggered, this, [this] { ui::guard([this] { Sair1Click(); }); });
    ui::setContextMenu(this, PopupMenu3);

    // The form sees keys before its controls.
    m_keyPreview = new ui::KeyPreview(this, [this](QKeyEvent *event) {
        ui::guard([this, event] { FormKeyPress(event); });
    });
    m_keyPreview->setEnabled(true);

    TF_Single_Form5::retranslateUi();
    ui::guard([this] { FormCreate(); });
}

TF_Single_Form5::~TF_Single_Form5()
{
    ui::guard([this] { TF_Single_Form5::FormDestroy(); });
}

void TF_Single_Form5::retranslateUi()
{
    TF_Global_Form5::retranslateUi();
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

// User input stays queued during this call, so no click or key arrives while the constructor is
// still running.
void TF_Single_Form5::FormCreate()
{
    // The window that opened this one repaints before this one does its set-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::FormShow()
{
}

void TF_Single_Form5::FormDestroy()
{
}

// Accepts the event only when it has moved the focus; on every other path the event is left as it
// came. Shift is not among the modifiers tested, so it does not stop the move.
void TF_Single_Form5::FormKeyPress(QKeyEvent *event)
{
    if (!ui::isEnterKey(event) || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return;
    QWidget *focused = QApplication::focusWidget();
    if (auto *grid = qobject_cast<ui::DataGrid *>(focused)) {
        if (grid->isClassic()) {
            grid->focusNextColumn();
            event->accept();
        }
        return;   // other grids keep Enter's ordinary meaning
    }
    if (ui::isMultiLineEditor(focused))
        return;   // Enter breaks the line
    ui::focusNextField(this);
    event->accept();
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    ui::clickButton(B_Sair);
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them runs FormShow only when the program shows the window, which includes
    // showing it again after hiding it.
    if (!event->spontaneous())
        ui::guard([this] { FormShow(); });
}

// Passes on to QWidget and skips QDialog on purpose: besides rejecting on Esc, QDialog clicks the
// default button on Enter, which would compete with moving between fields.
void TF_Single_Form5::keyPressEvent(QKeyEvent *event)
{
    // Esc closes through Sair1; the dialog's own Esc handling would bypass it.
    if (framework::handleFormKey(this, event, [this](QKeyEvent *key) { FormKeyPress(key); }))
        QWidget::keyPressEvent(event);
}
