#pragma once

#include <QAbstractItemView>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

#include "engine/Query.h"

class QAbstractButton;
class QAction;
class QFrame;
class QMenu;

namespace ui {
class DataGrid;
class KeyPreview;
class SpeedButton;
class ToolBar;
}

// Base of the record detail screens (the editors). The screen owns no query for the row it
// edits: the caller hands over its own cached-updates query, and the screen puts the current row
// into insert or edit, shows itself modally, saves through the query's update statements in one
// transaction, and returns; the caller re-runs its query. See docs/detail-screens.md.
//
// Protocol (the caller's side):
//     editor->NovoRegistro(*query);            // insert; modal
//     editor->AlteraRegistro(*query);          // edit the current row; modal; read-only when the
//                                              // user may not update
//     editor->ExcluiRegistro(*query, true, 0); // ask, then delete in its own transaction
//     editor->ConsultaRegistro(*query);        // show the current row without save and new
//
// The user's rights are read at every NovoRegistro, AlteraRegistro and ExcluiRegistro: "Novo",
// and the child-row add and delete commands a screen binds with bindChildCommands, stay off
// while NO_Insert / NO_Delete forbid them; NovoRegistro and ExcluiRegistro refuse outright.
// Each menu item follows its button: its shortcut works only while the button is enabled.
//
// Handlers are virtual; a derived screen that replaces one calls the base version first.
// FormCreate runs from the constructor. Every handler runs inside ui::guard.
//
// TF_DetailGrid2 (C_DetailGrid2.h) is the older generation of the same screen: the points where
// the two differ are the Generation settings below.
class TF_DetailGrid5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget *parent = nullptr);
    ~TF_DetailGrid5() override;

    // Answers of the delete question, as the protocol passes them in Retorno.
    enum ModalResult { mrNone = 0, mrYes = 6, mrNo = 7 };

    // --- components ------------------------------------------------------------------------
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    ui::ToolBar *ToolBar1 = nullptr;
    QWidget *Template_Separator1 = nullptr;   // null in the second generation
    QWidget *Template_Separator2 = nullptr;   // null in the second generation
    ui::SpeedButton *B_Novo = nullptr;
    ui::SpeedButton *B_Grava = nullptr;
    ui::SpeedButton *B_Sair = nullptr;

    QMenu *PopupMenu1 = nullptr;              // the form's context menu
    QAction *Novo1 = nullptr;                 // Insert
    QAction *Grava1 = nullptr;                // Ctrl+S
    QAction *N1 = nullptr;
    QAction *Sair1 = nullptr;                 // Esc

    QMenu *PopupMenu2 = nullptr;              // child-row grid menu; see bindChildCommands
    QAction *Adiciona1 = nullptr;             // Insert
    QAction *Modifica1 = nullptr;             // Enter (Alt+Enter in the second generation)
    QAction *Exclui1 = nullptr;               // Ctrl+Del

    // The client area under the toolbar, where a derived screen puts its controls.
    QWidget *ClientArea = nullptr;
    QVBoxLayout *ClientLayout = nullptr;

    // --- fields ----------------------------------------------------------------------------
    QPointer<dbe::Query> MainTable;           // the caller's query; set by every protocol call
    QPointer<QWidget> FirstTabField;          // gets the focus when the form shows
    // Called inside the save and delete transactions after the updates were applied and before
    // the commit: false after a save, true after a delete. An error in it fails the save.
    std::function<void(bool deleted)> OnCommit;
    std::function<void()> OnCancel;           // for derived screens; the base never calls it
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // --- protocol --------------------------------------------------------------------------
    virtual void NovoRegistro(dbe::Query &MTable);
    virtual void AlteraRegistro(dbe::Query &MTable);
    // Deletes the current row without showing the screen. With Pergunta the user is asked
    // (IDS_0) and the answer replaces Retorno; the row is deleted only when Retorno is mrYes.
    // Returns whether the row was deleted.
    virtual bool ExcluiRegistro(dbe::Query &MTable, bool Pergunta, int Retorno);
    virtual void ConsultaRegistro(dbe::Query &MTable);

    // --- working operations ----------------------------------------------------------------
    virtual void Novo();                      // MainTable->insert()
    virtual void Altera();                    // MainTable->edit()
    virtual void Grava();                     // the save in one transaction (framework::gravaRegistro)
    virtual void Cancela();                   // every cached change of MainTable discarded
    // Makes the focused control hand its text to its field and run its exit check before a
    // save (a toolbar button takes no focus). A refused check propagates and stops the save,
    // with the focus back on the control.
    virtual void ExecutaOnExit();
    // Orders the query behind a grid by the clicked column (assign to a grid's header click).
    virtual void CliqueTitulo(ui::DataGrid *grid, int column);

    // The questions of the screen in the active language.
    QString IDS_0() const;                    // "Deseja excluir registro?"
    QString IDS_1() const;                    // "Dados alterados. Deseja gravar o registro?"

    // Whether the form sees key presses before its controls (on by default).
    void setKeyPreview(bool on);
    bool keyPreview() const;

    // The read-only lock: armed by AlteraRegistro when the user may not update, applied when the
    // screen is shown (or activated), undone by the next NovoRegistro. Counts entry 0 (the show handler).
    int savedObjectsCount() const { return m_savedObjectsCount; }
    bool hasShowHandler() const { return bool(m_onShow); }

    // --- handlers --------------------------------------------------------------------------
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose(QCloseEvent *event);
    virtual void FormKeyPress(QKeyEvent *event);

protected:
    // Where the two generations of the screen differ.
    struct Generation
    {
        bool tableBeforeRights = true;        // NovoRegistro sets MainTable before reading rights
        bool translatedQuestions = true;      // IDS_0 / IDS_1 translated; else fixed Portuguese
        bool consultRestoresStates = true;    // ConsultaRegistro gives back the states it found
        bool saveRunsExit = false;            // Grava runs ExecutaOnExit itself (its buttons don't)
        bool exitFromAnyControl = true;       // ExecutaOnExit for any control, not bound edits only
        bool closeRunsExit = true;            // FormClose runs ExecutaOnExit before asking; else it
                                          // only writes the focused edit's text into its field
        bool firstTabFieldFromFocus = true;   // FormCreate takes FirstTabField from the focus
        bool separators = true;               // Template_Separator1 / 2 on the toolbar
        bool sizeable = false;                // sizeable border
        int buttonWidth = 70;
        QList<QKeySequence> modificaShortcuts;
    };
    TF_DetailGrid5(QWidget *parent, const Generation &generation);

    // Child rows (a batch's requests): PopupMenu2 becomes the grid's context menu, its shortcuts
    // work while the focus is in the grid (before the form's own, so Insert there adds a child
    // rather than a new record), and each item clicks its button and follows its enabled state.
    // The add button stays off while NO_Insert and the delete button while NO_Delete, whatever
    // the screen's own rules switch on. Any button may be null.
    void bindChildCommands(QWidget *grid, QAbstractButton *adiciona, QAbstractButton *modifica,
                           QAbstractButton *exclui);

    // Sets every text of the screen in the active language; derived screens extend it.
    virtual void retranslateUi();

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One control of the read-only lock's saved list.
    struct SavedObject
    {
        QPointer<QObject> object;
        QString savedClass;                   // "TSpeedButton", "TMenuItem" or "TDBGrid"
        bool enabled = true;                  // buttons and menu items
        QAbstractItemView::EditTriggers editTriggers;   // grids: what lets the user edit a cell
    };
    class CommandLinks;

    void createComponents();
    void readPermissions();
    void applyRights();
    void undoReadOnlyLock();
    void applyReadOnlyLock();
    void previewKey(QKeyEvent *event);
    QString deleteQuestion() const;
    QString saveQuestion() const;
    dbe::Query &mainTable() const;
    void runModal();

    Generation m_generation;
    ui::KeyPreview *m_keyPreview = nullptr;
    CommandLinks *m_links = nullptr;

    // The form's show handler (FormShow); the read-only lock takes it away.
    std::function<void()> m_onShow;
    // The read-only lock's saved list: entry 0 is the show handler, the controls follow.
    std::function<void()> m_savedOnShow;
    QList<SavedObject> m_savedObjects;
    int m_savedObjectsCount = 0;
    bool m_saveObjectsNow = false;
};
