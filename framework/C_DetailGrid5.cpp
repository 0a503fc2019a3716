#include "framework/C_DetailGrid5.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <utility>

#include "data/Utilities.h"
#include "engine/Errors.h"
#include "framework/C_EntryGrid5.h"
#include "framework/DetailSave.h"
#include "framework/FormKeys.h"
#include "framework/ToolbarStrip.h"
#include "framework/UserRights.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/EnterNavigation.h"
#include "ui/EventGuard.h"
#include "ui/MessageService.h"

namespace {

// The read-only lock's saved list holds this many controls besides the show handler; a screen
// with more leaves the rest as they are.
constexpr int MaxSavedControls = 512;

const char *const SpeedButtonClass = "TSpeedButton";
const char *const MenuItemClass = "TMenuItem";
const char *const DataGridClass = "TDBGrid";

// The questions of the second generation, which it never translates.
const char *const FixedDeleteQuestion = "Deseja excluir registro?";
const char *const FixedSaveQuestion = "Dados alterados. Deseja gravar o registro?";

bool isEditing(const dbe::Query *query)
{
    return query && (query->state() == dbe::DataSetState::Edit || query->state() == dbe::DataSetState::Insert);
}

bool canFocus(const QWidget *control)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

// A data-aware edit: its exit handler and the write of its typed text into the field.
struct BoundEditor
{
    std::function<void()> *onExit = nullptr;
    std::function<void()> writeText;
    explicit operator bool() const { return onExit != nullptr; }
};

BoundEditor boundEditor(QWidget *control)
{
    if (auto *edit = qobject_cast<ui::DBEdit *>(control))
        return {&edit->onExit, [edit] { edit->updateRecord(); }};
    if (auto *memo = qobject_cast<ui::DBMemo *>(control))
        return {&memo->onExit, [memo] { memo->updateRecord(); }};
    if (auto *date = qobject_cast<ui::DBDateEdit *>(control))
        return {&date->onExit, [date] { date->updateRecord(); }};
    return {};
}

bool isExactly(const QObject *object, const QMetaObject &type)
{
    return object->metaObject() == &type;
}

bool matchesShortcut(const QAction *item, const QKeyEvent *event)
{
    const QKeySequence pressed(event->keyCombination());
    for (const QKeySequence &shortcut : item->shortcuts()) {
        if (shortcut == pressed)
            return true;
    }
    return false;
}

} // namespace

// Keeps each menu item's enabled state on its button's, so a shortcut works only while its
// button does; keeps commands off while the user's rights forbid them (remembering what the
// screen wanted, for when the rights allow again); and gives a child grid's keys to its menu
// before the form's shortcuts see them.
class TF_DetailGrid5::CommandLinks : public QObject
{
public:
    enum class Right { None, Insert, Delete };

    CommandLinks(QObject *parent, QMenu *childMenu)
        : QObject(parent)
        , m_childMenu(childMenu)
    {
    }

    void link(QAbstractButton *button, QAction *item, Right right)
    {
        if (!button)
            return;
        m_links.append({button, item, right, button->isEnabled()});
        button->installEventFilter(this);
        sync(m_links.last());
    }

    void setDenied(bool noInsert, bool noDelete)
    {
        m_noInsert = noInsert;
        m_noDelete = noDelete;
        for (Link &l : m_links) {
            if (l.button && l.right != Right::None)
                apply(l, l.wanted);
        }
    }

    void watchChildGrid(QWidget *grid)
    {
        m_childGrid = grid;
        grid->installEventFilter(this);
    }

    // The child menu's item for a key pressed in the child grid, when the key has one.
    QAction *childItemFor(const QWidget *focused, const QKeyEvent *event) const
    {
        if (!m_childGrid || !focused || (focused != m_childGrid && !m_childGrid->isAncestorOf(focused)))
            return nullptr;
        return childItem(event);
    }

    QAction *childItem(const QKeyEvent *event) const
    {
        for (QAction *item : m_childMenu->actions()) {
            if (matchesShortcut(item, event))
                return item;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && !m_applying) {
            for (Link &l : m_links) {
                if (l.button != watched)
                    continue;
                l.wanted = l.button->isEnabled();
                if (l.wanted && denied(l.right))
                    apply(l, l.wanted);
                else
                    sync(l);
            }
        } else if (watched == m_childGrid
                   && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (QAction *item = childItem(key)) {
                // The grid's menu comes before the form's: the override keeps the form's
                // shortcuts from firing, the key press itself runs the item.
                key->accept();
                if (event->type() == QEvent::KeyPress)
                    item->trigger();   // a switched-off item does nothing
                return event->type() == QEvent::KeyPress;
            }
        }
        return false;
    }

private:
    struct Link
    {
        QPointer<QAbstractButton> button;
        QPointer<QAction> item;
        Right right;
        bool wanted;   // the state the screen gave the button
    };

    bool denied(Right right) const
    {
        return (right == Right::Insert && m_noInsert) || (right == Right::Delete && m_noDelete);
    }

    void apply(Link &l, bool wanted)
    {
        m_applying = true;
        const auto done = qScopeGuard([this] { m_applying = false; });
        const bool on = wanted && !denied(l.right);
        if (l.button->isEnabled() != on)
            l.button->setEnabled(on);
        sync(l);
    }

    void sync(const Link &l)
    {
        if (l.item)
            ui::followButton(l.item, l.button);
    }

    QPointer<QMenu> m_childMenu;
    QPointer<QWidget> m_childGrid;
    QList<Link> m_links;
    bool m_noInsert = false;
    bool m_noDelete = false;
    bool m_applying = false;
};

// --- construction ------------------------------------------------------------------------------

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent)
    : TF_DetailGrid5(parent, Generation{})
{
}

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent, const Generation &generation)
    : QDialog(parent)
    , m_generation(generation)
{
    if (m_generation.modificaShortcuts.isEmpty())
        m_generation.modificaShortcuts = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                            | Qt::WindowCloseButtonHint;
    if (m_generation.sizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(m_generation.sizeable);
    m_onShow = [this] { FormShow(); };
    createComponents();
    retranslateUi();
    ui::guard([this] { FormCreate(); });
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::createComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const framework::ToolbarStrip strip = framework::createToolbarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.topMargin;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;
    layout->addWidget(Panel_ToolBar);

    auto button = [this](const char *name) {
        auto *b = new ui::SpeedButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        ToolBar1->addButton(b);
        b->setMinimumWidth(m_generation.buttonWidth);
        return b;
    };
    if (m_generation.separators) {
        Template_Separator1 = ToolBar1->addSeparator(5);
        Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    }
    B_Novo = button("B_Novo");
    B_Grava = button("B_Grava");
    if (m_generation.separators) {
        Template_Separator2 = ToolBar1->addSeparator(8);
        Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    }
    B_Sair = button("B_Sair");

    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientLayout = new QVBoxLayout(ClientArea);
    layout->addWidget(ClientArea, 1);

    auto bind = [this](QAbstractButton *b, void (TF_DetailGrid5::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { ui::guard([this, handler] { (this->*handler)(); }); });
    };
    bind(B_Novo, &TF_DetailGrid5::B_NovoClick);
    bind(B_Grava, &TF_DetailGrid5::B_GravaClick);
    bind(B_Sair, &TF_DetailGrid5::B_SairClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const QList<QKeySequence> &keys, void (TF_DetailGrid5::*handler)()) {
        QAction *a = ui::addMenuItem(PopupMenu1, this, keys);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { ui::guard([this, handler] { (this->*handler)(); }); });
        return a;
    };
    Novo1 = item("Novo1", {QKeySequence(Qt::Key_Insert)}, &TF_DetailGrid5::Novo1Click);
    Grava1 = item("Grava1", {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TF_DetailGrid5::Grava1Click);
    N1 = ui::addMenuSeparator(PopupMenu1);
    Sair1 = item("Sair1", {QKeySequence(Qt::Key_Escape)}, &TF_DetailGrid5::Sair1Click);
    ui::setContextMenu(this, PopupMenu1);

    // The child grid's menu: its shortcuts belong to the grid it is bound to, not to the window.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto childItem = [this](const char *name, const QList<QKeySequence> &keys) {
        auto *a = new QAction(PopupMenu2);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        PopupMenu2->addAction(a);
        return a;
    };
    Adiciona1 = childItem("Adiciona1", {QKeySequence(Qt::Key_Insert)});
    Modifica1 = childItem("Modifica1", m_generation.modificaShortcuts);
    Exclui1 = childItem("Exclui1", {QKeySequence(Qt::CTRL | Qt::Key_Delete)});

    m_links = new CommandLinks(this, PopupMenu2);
    m_links->link(B_Novo, Novo1, CommandLinks::Right::Insert);
    m_links->link(B_Grava, Grava1, CommandLinks::Right::None);
    m_links->link(B_Sair, Sair1, CommandLinks::Right::None);

    // The form sees keys before its controls.
    m_keyPreview = new ui::KeyPreview(this, [this](QKeyEvent *event) { ui::guard([this, event] { previewKey(event); }); });
    m_keyPreview->setEnabled(true);
}

void TF_DetailGrid5::retranslateUi()
{
    B_Novo->setCaption(tr("&Novo"));
    B_Grava->setCaption(tr("&Grava"));
    B_Sair->setCaption(tr("&Sair"));
    B_Novo->setHint(tr("Gravar e inserir um registro"));
    B_Grava->setHint(tr("Gravar e fechar a tela"));
    B_Sair->setHint(tr("Fechar a janela"));
    Novo1->setText(tr("&Novo"));
    Grava1->setText(tr("&Grava"));
    Sair1->setText(tr("&Sair"));
    Adiciona1->setText(tr("&Adiciona"));
    Modifica1->setText(tr("&Modifica"));
    Exclui1->setText(tr("&Exclui"));
}

void TF_DetailGrid5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

QString TF_DetailGrid5::IDS_0() const
{
    return tr("Deseja excluir registro?");
}

QString TF_DetailGrid5::IDS_1() const
{
    return tr("Dados alterados. Deseja gravar o registro?");
}

QString TF_DetailGrid5::deleteQuestion() const
{
    return m_generation.translatedQuestions ? IDS_0() : QString::fromUtf8(FixedDeleteQuestion);
}

QString TF_DetailGrid5::saveQuestion() const
{
    return m_generation.translatedQuestions ? IDS_1() : QString::fromUtf8(FixedSaveQuestion);
}

void TF_DetailGrid5::setKeyPreview(bool on)
{
    m_keyPreview->setEnabled(on);
}

bool TF_DetailGrid5::keyPreview() const
{
    return m_keyPreview->isEnabled();
}

void TF_DetailGrid5::bindChildCommands(QWidget *grid, QAbstractButton *adiciona, QAbstractButton *modifica,
                                       QAbstractButton *exclui)
{
    if (grid) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, PopupMenu2,
                [this, grid](const QPoint &position) { PopupMenu2->popup(grid->mapToGlobal(position)); });
        m_links->watchChildGrid(grid);
    }
    const std::pair<QAction *, QAbstractButton *> items[] = {{Adiciona1, adiciona}, {Modifica1, modifica}, {Exclui1, exclui}};
    for (const auto &[menuItem, button] : items) {
        if (!button)
            continue;
        connect(menuItem, &QAction::triggered, button, [button] {
            if (button->isEnabled())
                ui::clickButton(button);
        });
    }
    m_links->link(adiciona, Adiciona1, CommandLinks::Right::Insert);
    m_links->link(modifica, Modifica1, CommandLinks::Right::None);
    m_links->link(exclui, Exclui1, CommandLinks::Right::Delete);
    m_links->setDenied(NO_Insert, NO_Delete);
}

dbe::Query &TF_DetailGrid5::mainTable() const
{
    if (!MainTable)
        throw dbe::Error(QStringLiteral("%1: nenhuma tabela em edição").arg(metaObject()->className()));
    return *MainTable;
}

// --- protocol ----------------------------------------------------------------------------------

void TF_DetailGrid5::readPermissions()
{
    const framework::UserRights rights = framework::readUserRights(this);
    NO_Insert = rights.noInsert;
    NO_Update = rights.noUpdate;
    NO_Delete = rights.noDelete;
}

void TF_DetailGrid5::applyRights()
{
    m_links->setDenied(NO_Insert, NO_Delete);
}

void TF_DetailGrid5::runModal()
{
    exec();
    // A row left open (closed without saving, or by a user who may not update) is dropped.
    if (isEditing(MainTable))
        MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(dbe::Query &MTable)
{
    if (m_generation.tableBeforeRights)
        MainTable = &MTable;
    readPermissions();
    undoReadOnlyLock();
    MainTable = &MTable;
    applyRights();
    // The user may not insert: nothing is started (the callers' "new" commands are off too).
    if (NO_Insert)
        throw dbe::Error(tr("Usuário sem permissão para incluir registros."));
    Novo();
    runModal();
}

void TF_DetailGrid5::AlteraRegistro(dbe::Query &MTable)
{
    MainTable = &MTable;
    readPermissions();
    // The lock of an earlier alteration holds the show handler: this showing runs it again.
    // The controls it switched off stay off until the next NovoRegistro.
    if (!m_onShow && m_savedOnShow)
        m_onShow = m_savedOnShow;
    m_saveObjectsNow = NO_Update;
    applyRights();
    Altera();
    runModal();
}

bool TF_DetailGrid5::ExcluiRegistro(dbe::Query &MTable, bool Pergunta, int Retorno)
{
    if (Pergunta) {
        const ui::MessageButton answer =
            ui::showMessage(ui::MessageType::Confirmation, deleteQuestion(),
                            int(ui::MessageButton::Yes) | int(ui::MessageButton::No), ui::MessageButton::Yes, this);
        Retorno = answer == ui::MessageButton::Yes ? mrYes : mrNo;
    }
    if (Retorno != mrYes)
        return false;
    // Read once there is something to delete: a screen created just for this delete has read
    // none yet.
    readPermissions();
    if (NO_Delete)
        throw dbe::Error(tr("Usuário sem permissão para excluir registros."));
    MainTable = &MTable;
    framework::excluiRegistro(MTable, [this] {
        if (OnCommit)
            OnCommit(true);
    });
    return true;
}

void TF_DetailGrid5::ConsultaRegistro(dbe::Query &MTable)
{
    MainTable = &MTable;
    // The menu items show the states of the commands; they follow their buttons.
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    exec();
    B_Grava->setEnabled(m_generation.consultRestoresStates ? grava : true);
    B_Novo->setEnabled(m_generation.consultRestoresStates ? novo : true);
}

// --- working operations ------------------------------------------------------------------------

void TF_DetailGrid5::Novo()
{
    mainTable().insert();
}

void TF_DetailGrid5::Altera()
{
    mainTable().edit();
}

void TF_DetailGrid5::Grava()
{
    if (m_generation.saveRunsExit)
        ExecutaOnExit();
    framework::gravaRegistro(mainTable(), [this] {
        if (OnCommit)
            OnCommit(false);
    });
}

void TF_DetailGrid5::Cancela()
{
    mainTable().cancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    QPointer<QWidget> control = focusWidget();
    const BoundEditor bound = boundEditor(control);
    if (!control || (!bound && !m_generation.exitFromAnyControl))
        return;
    std::function<void()> handler;
    if (bound) {
        // A text the field refuses stops the save here, with the focus still on the control.
        bound.writeText();
        handler = std::exchange(*bound.onExit, nullptr);
    }
    const auto restore = qScopeGuard([&] {
        if (bound && control)
            *bound.onExit = handler;
        if (canFocus(control))
            control->setFocus(Qt::OtherFocusReason);
    });
    // Leaving the control writes its text; its own exit handler is detached and runs below,
    // where a refusal reaches the caller and stops the save.
    control->clearFocus();
    if (handler)
        handler();
}

void TF_DetailGrid5::CliqueTitulo(ui::DataGrid *grid, int column)
{
    if (!grid || !grid->query() || column < 0 || column >= grid->dataModel()->columnCount())
        return;
    framework::orderQueryBy(*grid->query(), grid->dataModel()->column(column).fieldName, QString(),
                            framework::WhereMarkerRule::WhenNoOrderBy);
}

// --- read-only lock ----------------------------------------------------------------------------

void TF_DetailGrid5::applyReadOnlyLock()
{
    show();
    raise();
    if (m_onShow)
        m_savedOnShow = std::exchange(m_onShow, nullptr);
    // A lock still held from an earlier alteration keeps the states it saved then: recording
    // the switched-off controls again would lose them for the next NovoRegistro.
    if (m_savedObjectsCount == 0) {
        // In the order the form owns them: buttons, then the menus' items, then the grids; each
        // kind by its exact class (other grids, such as banded views, are left alone).
        // Everything is recorded before anything is switched off, since a menu item follows
        // its button.
        for (QObject *object : findChildren<QObject *>()) {
            if (m_savedObjects.size() >= MaxSavedControls)
                break;
            if (auto *button = qobject_cast<ui::SpeedButton *>(object);
                button && isExactly(button, ui::SpeedButton::staticMetaObject) && button != B_Sair) {
                m_savedObjects.append({button, QString::fromLatin1(SpeedButtonClass), button->isEnabled(), {}});
            } else if (auto *menu = qobject_cast<QMenu *>(object)) {
                for (QAction *action : menu->actions()) {
                    if (!action->isSeparator() && action != Sair1 && isExactly(action, QAction::staticMetaObject)
                        && m_savedObjects.size() < MaxSavedControls)
                        m_savedObjects.append({action, QString::fromLatin1(MenuItemClass), action->isEnabled(), {}});
                }
            } else if (auto *grid = qobject_cast<ui::DataGrid *>(object); grid && grid->isClassic()) {
                m_savedObjects.append({grid, QString::fromLatin1(DataGridClass), true, grid->editTriggers()});
            }
        }
    }
    m_savedObjectsCount = 1 + int(m_savedObjects.size());
    for (const SavedObject &saved : std::as_const(m_savedObjects)) {
        if (!saved.object)
            continue;
        if (saved.savedClass == QLatin1String(SpeedButtonClass))
            static_cast<QAbstractButton *>(saved.object.data())->setEnabled(false);
        else if (saved.savedClass == QLatin1String(MenuItemClass))
            static_cast<QAction *>(saved.object.data())->setEnabled(false);
        else
            static_cast<ui::DataGrid *>(saved.object.data())->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    m_saveObjectsNow = false;
}

void TF_DetailGrid5::undoReadOnlyLock()
{
    if (m_savedObjectsCount > 0)
        m_onShow = m_savedOnShow;
    for (const SavedObject &saved : std::as_const(m_savedObjects)) {
        if (!saved.object)
            continue;
        if (saved.savedClass == QLatin1String(SpeedButtonClass))
            static_cast<QAbstractButton *>(saved.object.data())->setEnabled(saved.enabled);
        else if (saved.savedClass == QLatin1String(MenuItemClass))
            static_cast<QAction *>(saved.object.data())->setEnabled(saved.enabled);
        else if (saved.savedClass == QLatin1String(DataGridClass))
            static_cast<ui::DataGrid *>(saved.object.data())->setEditTriggers(saved.editTriggers);
    }
    m_savedObjects.clear();
    m_savedObjectsCount = 0;
    m_saveObjectsNow = false;
}

// --- handlers ----------------------------------------------------------------------------------

void TF_DetailGrid5::B_NovoClick()
{
    // Clicked from code while the user may not insert: nothing happens.
    if (NO_Insert)
        return;
    if (!m_generation.saveRunsExit)
        ExecutaOnExit();
    Grava();
    Novo();
    // The screen prepares the new row as it prepared the first one.
    if (m_onShow)
        m_onShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    if (!m_generation.saveRunsExit)
        ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick()
{
    close();
}

void TF_DetailGrid5::Novo1Click()
{
    if (B_Novo->isEnabled())
        ui::clickButton(B_Novo);
}

void TF_DetailGrid5::Grava1Click()
{
    if (B_Grava->isEnabled())
        ui::clickButton(B_Grava);
}

void TF_DetailGrid5::Sair1Click()
{
    ui::clickButton(B_Sair);
}

void TF_DetailGrid5::FormCreate()
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    m_savedObjectsCount = 0;
    // The control a derived screen gave the focus before this ran, if any.
    if (m_generation.firstTabFieldFromFocus)
        FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow()
{
    if (canFocus(FirstTabField))
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormActivate()
{
    if (m_saveObjectsNow)
        applyReadOnlyLock();
}

void TF_DetailGrid5::FormClose(QCloseEvent *event)
{
    if (!MainTable || NO_Update)
        return;
    if (isEditing(MainTable)) {
        if (m_generation.closeRunsExit) {
            ExecutaOnExit();
        } else if (const BoundEditor bound = boundEditor(focusWidget())) {
            // Text typed but not left is a change too, so the question comes; the field's
            // exit check runs with the save if the user answers Yes.
            bound.writeText();
        }
    }
    if (!MainTable->cachedUpdates() || !(MainTable->updatesPending() || RegistroAlterado(MainTable)))
        return;
    const int buttons = int(ui::MessageButton::Yes) | int(ui::MessageButton::No) | int(ui::MessageButton::Cancel);
    switch (ui::showMessage(ui::MessageType::Confirmation, saveQuestion(), buttons, ui::MessageButton::Yes, this)) {
    case ui::MessageButton::Yes:
        Grava();
        break;
    case ui::MessageButton::No:
        Cancela();
        break;
    default:
        event->ignore();
        break;
    }
}

void TF_DetailGrid5::previewKey(QKeyEvent *event)
{
    // Keys of the child grid's menu belong to the grid (its own filter runs the item).
    if (m_links->childItemFor(QApplication::focusWidget(), event))
        return;
    FormKeyPress(event);
}

void TF_DetailGrid5::FormKeyPress(QKeyEvent *event)
{
    if (!ui::isEnterKey(event) || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return;
    QWidget *focused = QApplication::focusWidget();
    // A classic grid moves to its next column and still sees the key.
    if (auto *grid = qobject_cast<ui::DataGrid *>(focused); grid && grid->isClassic()) {
        grid->focusNextColumn();
        return;
    }
    if (ui::isMultiLineEditor(focused))
        return;   // Enter breaks the line
    ui::focusNextField(this);
    event->accept();
}

// --- form events -------------------------------------------------------------------------------

bool TF_DetailGrid5::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ui::guard([this] { FormActivate(); });
    return QDialog::event(event);
}

void TF_DetailGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (m_onShow) {
        const auto handler = m_onShow;
        ui::guard(handler);
    }
    // The read-only lock holds from the showing on, whether or not the window manager ever
    // activates the window; an activation afterwards finds it applied and changes nothing.
    if (m_saveObjectsNow)
        ui::guard([this] { applyReadOnlyLock(); });
}

void TF_DetailGrid5::closeEvent(QCloseEvent *event)
{
    event->accept();
    bool finished = false;
    ui::guard([this, event, &finished] {
        FormClose(event);
        finished = true;
    });
    // A save that failed on the way out keeps the screen open, like a refused close.
    if (!finished)
        event->ignore();
    if (event->isAccepted())
        QDialog::closeEvent(event);
}

void TF_DetailGrid5::keyPressEvent(QKeyEvent *event)
{
    // Esc closes through Sair1 and its question, never through the dialog's own rejection.
    if (framework::handleFormKey(this, event, [this](QKeyEvent *key) { FormKeyPress(key); }))
        QWidget::keyPressEvent(event);
}
