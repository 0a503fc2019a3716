#pragma once

#include <QDialog>
#include <QVBoxLayout>
#include <QString>
#include <functional>

#include "engine/Query.h"
#include "engine/UpdateSql.h"

class QAction;
class QFrame;
class QMenu;


namespace ui {
class DataGrid;
class DataSource;
class KeyPreview;
class SpeedButton;
class ToolBar;
}

class TF_FiltroGlobal2;

// Base of the record list screens: toolbar, context menu, the main query with cached updates,
// the user's rights, the criteria set of the filter and ordering by a clicked column.
//
// Handlers are virtual; a derived screen that replaces one calls the base version first. Event
// handlers run inside ui::guard, so failures reach the application exception handler.
// FormCreate runs from the constructor and FormDestroy from the destructor: a derived screen
// calls its own versions from its own constructor and destructor.
class TF_EntryGrid5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget *parent = nullptr);
    ~TF_EntryGrid5() override;

    // --- components ------------------------------------------------------------------------
    QWidget *Template_Panel1 = nullptr;
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    ui::ToolBar *ToolBar1 = nullptr;
    QWidget *Template_Separator1 = nullptr;
    QWidget *Template_Separator2 = nullptr;
    QWidget *Template_Separator3 = nullptr;
    ui::SpeedButton *B_Novo = nullptr;
    ui::SpeedButton *B_Altera = nullptr;
    ui::SpeedButton *B_Exclui = nullptr;
    ui::SpeedButton *B_Localiza = nullptr;
    ui::SpeedButton *B_Pesquisa_Principal = nullptr;
    ui::SpeedButton *B_Filtro = nullptr;
    ui::SpeedButton *B_Print = nullptr;
    ui::SpeedButton *B_Sair = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Novo1 = nullptr;
    QAction *Altera1 = nullptr;
    QAction *Exclui1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Filtro1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;

    dbe::Query *MainTable = nullptr;            // SQL and update statements from the screen
    ui::DataSource *DS_MainTable = nullptr;
    dbe::UpdateSql *UPD_MainTable = nullptr;
    dbe::Query *Q_Criterio_Filtro2 = nullptr;   // criteria of the filter, in memory
    dbe::UpdateSql *Upd_Criterio = nullptr;

    // The client area under the toolbar, where a derived screen puts its controls.
    QWidget *ClientArea = nullptr;
    QVBoxLayout *ClientLayout = nullptr;

    // --- fields ----------------------------------------------------------------------------
    TF_FiltroGlobal2 *F_FiltroGlobal2 = nullptr;   // the filter dialog while it is open
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    ui::DataGrid *Grid = nullptr;                  // classic grid the listing prints
    ui::DataGrid *cxGridTV = nullptr;              // table view the listing prints
    ui::DataGrid *cxGridBandTV = nullptr;          // banded view the listing prints

    // --- operations ------------------------------------------------------------------------
    virtual void Ativa_Desativa_Botoes();
    virtual void CliqueTitulo(ui::DataGrid *grid, int column);
    virtual void CliqueTituloCxGrid(ui::DataGrid *view, int column);

    // Copies every row of source into target, field by field by position; target is reopened
    // first, which empties it.
    static void CopiaCriterios(dbe::Query &target, dbe::Query &source);

    // "Listagem " + caption is the title of the printed listing.
    QString IDS_0() const;
    // Captions of the standard message-dialog parts in the active language ("Abort", "All",
    // "Cancel", "Confirm", "Error", "Help", "Ignore", "Information", "No", "NoToAll", "OK",
    // "Retry", "Warning", "Yes", "YesToAll"); empty for an unknown part.
    static QString DialogPartCaption(const QString &part);

    // Whether the form sees key presses before its controls (Enter then also reaches grids).
    void setKeyPreview(bool on);
    bool keyPreview() const;

    // What "Imprime" runs: the listing report's preview (TF_Listagem5::Imprime). Replaceable,
    // e.g. to print to PDF bytes instead.
    static std::function<void(TF_EntryGrid5 &screen, ui::DataGrid &grid, const QString &title)> listingReport;

    // The first of Grid, cxGridTV, cxGridBandTV that is set; null when none.
    ui::DataGrid *listingGrid() const;

    // --- handlers --------------------------------------------------------------------------
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose(QCloseEvent *event);
    virtual void FormDestroy();
    virtual void FormKeyPress(QKeyEvent *event);
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();
    virtual void B_NovoClick();             // nothing in the base; the derived screen's "new"
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Sets every text of the screen in the active language; derived screens extend it.
    virtual void retranslateUi();

private:
    void createComponents();
    void readPermissions();

    ui::KeyPreview *m_keyPreview = nullptr;
};

// Orders a dataset by a column through the marker lines of its statement. Shared by the
// screens that sort by a clicked title.
namespace framework {

inline constexpr const char *WhereMarker = "/* Clausula WHERE */";
inline constexpr const char *OrderByMarker = "/* Clausula ORDER BY */";

// Which rule adds the WHERE marker: when the statement lacks one (list screens), or when it had
// no ORDER BY marker after its first line (consultation screens).
enum class WhereMarkerRule { WhenMissing, WhenNoOrderBy };

// Rewrites the statement lines for ordering by fieldName ("ASC"/"DESC" appended when
// direction is not empty) and returns the new lines.
QStringList orderedStatement(const QStringList &lines, const QString &fieldName,
                             const QString &direction, WhereMarkerRule rule);
// Rewrites the query's statement and reopens it, under the hourglass cursor.
void orderQueryBy(dbe::Query &query, const QString &fieldName, const QString &direction,
                  WhereMarkerRule rule);

} // namespace framework
