#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>
#include <QVariantMap>

#include "lookup/LookupStatement.h"

class QAction;
class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace dbe {
class Query;
}
namespace ui {
class DataGrid;
class DataSource;
class SpeedButton;
class ToolBar;
}

// Whether a lookup shows its search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace lookup {

// A lookup dialog: picks one row of any SELECT and returns one column of it, or Null when the
// user cancels. The user narrows the rows by a typed value compared with a chosen column (the
// value is always a bound parameter) and orders them by a column title. The generations of the
// dialog differ only in what Generation describes.
//
// The typed text and the case mode stay from one opening to the next; the column and
// comparison come from each opening.
class LookupDialog : public QDialog
{
    Q_OBJECT
public:
    ~LookupDialog() override;

    // The comparison written after the column and the value bound for it.
    Predicate Predicado(const QString &operador, const QString &valor) const;

    // --- components ------------------------------------------------------------------------
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    ui::ToolBar *ToolBar2 = nullptr;
    ui::SpeedButton *B_OK = nullptr;
    ui::SpeedButton *B_Cancela = nullptr;
    QWidget *ToolButton2 = nullptr;
    QWidget *Panel2 = nullptr;
    ui::SpeedButton *B_Localiza = nullptr;     // the search button on the toolbar, or
    QPushButton *B_Pesquisa = nullptr;         // the one on the search panel
    ui::SpeedButton *B_Tabela = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    ui::DataGrid *DBGrid1 = nullptr;
    ui::DataSource *DataSource1 = nullptr;
    dbe::Query *Query = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    // --- handlers ----------------------------------------------------------------------------
    void B_OKClick();
    void B_CancelaClick();
    virtual void B_LocalizaClick();
    virtual void B_PesquisaClick();
    // A double click on the grid, on a row or on the blank area under the rows, accepts the
    // current row.
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);
    void Pesquisar1Click();
    void OK1Click();
    void Cancela1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void Word_SearchKeyDown(QKeyEvent *event);
    virtual void FormShow();
    void QueryAfterOpen();

    CaseMode caseMode() const;

protected:
    struct Generation
    {
        QStringList comparisons;          // ComboBox2, in its order
        bool hidesRowId = true;           // a ROWID column is neither shown nor searchable
        bool acceptsSingleHit = true;     // a search finding one row accepts it
        bool searchOnPanel = false;       // B_Pesquisa on the panel instead of B_Localiza
        bool setsTag = true;              // the focus on showing follows the search panel's use
        bool choosesColumn = true;        // column, comparison and case mode on the search panel
    };
    LookupDialog(QWidget *parent, Generation generation);

    // Shows the rows of `SQL` (a SELECT without a final semicolon) and returns the value of the
    // 1-based column ResultField of the row the user accepts, Null when cancelled. DefaultField
    // (1-based, counted before a ROWID column is dropped) and DefaultOperator (1-based position
    // in ComboBox2) preselect the search; OrderField names the first ordering column. `params`
    // binds the statement's own parameters (":EMPRESA" -> "EMPRESA"): values reach the
    // database only as parameters. A statement the database rejects raises its error here and
    // the dialog is not shown.
    QVariant openLookup(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                        const QString &OrderField, const QVariantMap &params);

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void retranslateUi();
    // Opens the query with the hourglass cursor shown, then fits the columns.
    void openQuery();
    // Notes, after opening, which result columns hold text (compared in the chosen case), which
    // numbers (by value) and which date-times (by day).
    void noteColumnTypes();
    bool isResultColumn(const QString &column) const { return m_columnKinds.contains(column); }

    // The condition the search panel asks for (column, comparison, case mode, typed value) and
    // the value to bind to SearchParam. Throws when the column is none of the result's.
    struct SearchCondition
    {
        QString text;
        QString value;
    };
    SearchCondition searchCondition() const;

    // Column widths: each visible column fits its content (up to a limit) and, when the columns
    // leave room, the widest one takes the rest of the grid's width. A width the user set by
    // dragging stays through searches and title clicks until the next opening. Columns in a
    // stretching resize mode are left to the header.
    void fitColumns();
    void forgetUserWidths() { m_userWidths.clear(); }
    void setFillsWidth(bool fills) { m_fillsWidth = fills; }
    virtual int minimumColumnWidth(int column) const;

private:
    void search();
    void buildToolBar();
    void buildSearchPanel();
    void buildMenus();
    QLabel *m_columnLabel = nullptr;
    QLabel *m_comparisonLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
    Generation m_generation;
    QAbstractButton *m_searchButton = nullptr;
    QHash<QString, ColumnKind> m_columnKinds;
    QHash<QString, int> m_userWidths;   // by field name, set by dragging a title's edge
    bool m_fitting = false;
    bool m_userResizing = false;
    bool m_fillsWidth = true;
    bool m_mayGrow = false;             // on showing, the dialog may widen to show its columns
    int m_tag = 0;
};

} // namespace lookup
