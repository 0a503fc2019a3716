#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

#include "engine/Query.h"
#include "engine/UpdateSql.h"
#include "framework/FilterCriteria.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ui {
class DataSource;
class SpeedButton;
class ToolBar;
}

// The criteria filter of a list screen: the user lists criteria (connector, column, comparison,
// one or two values) and Filtro rewrites the WHERE part of the list statement between its marker
// lines, tests the new statement on the database and reopens the list with it. Values are bound as
// parameters CRITERIO_<criterion>_<value>; the statement carries only quoted column names of the
// list's own result.
//
// The criteria live in the in-memory query Q_Criterio (CONECTOR, CAMPO, OPERADOR, VALOR1,
// VALOR2). The criteria grid shows one row of editors per criterion; DBComboBox3, DBComboBox1,
// DBComboBox2, DBEdit1 and DBEdit2 are the editors of the current criterion.
class TF_FiltroGlobal2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget *parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // --- components ------------------------------------------------------------------------
    QWidget *Panel_ToolBar = nullptr;
    ui::ToolBar *ToolBar1 = nullptr;
    ui::SpeedButton *B_OK = nullptr;
    ui::SpeedButton *B_Cancela = nullptr;
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label5 = nullptr;          // "Critério de Seleção"
    QLabel *Label4 = nullptr;          // connector column
    QLabel *Label1 = nullptr;          // "Campo"
    QLabel *Label2 = nullptr;          // "Operador"
    QLabel *Label3 = nullptr;          // "Valor"
    QLabel *Label6 = nullptr;          // second value column
    QWidget *DBNavigator1 = nullptr;   // insert and delete (no confirmation)
    QToolButton *NavInsere = nullptr;
    QToolButton *NavExclui = nullptr;
    QScrollArea *DBCtrlGrid1 = nullptr;

    // Editors of the current criterion (null while there is none).
    QComboBox *DBComboBox3 = nullptr;  // connector
    QComboBox *DBComboBox1 = nullptr;  // column
    QComboBox *DBComboBox2 = nullptr;  // comparison
    QLineEdit *DBEdit1 = nullptr;      // VALOR1
    QLineEdit *DBEdit2 = nullptr;      // VALOR2

    dbe::Query *Q_Criterio = nullptr;
    dbe::UpdateSql *Upd_Criterio = nullptr;
    ui::DataSource *DS_Criterio = nullptr;
    dbe::Query *QryTeste = nullptr;

    bool OK = false;                   // Filtro applied a new statement

    // --- operations ------------------------------------------------------------------------
    // Lets the user edit the criteria and applies them to the list query.
    void Filtro(dbe::Query &MTable);
    // Whether the candidate statement of the query opens; it is closed again.
    bool TestaCriterio(dbe::Query &candidate);

    // The editors of criterion row (0-based) of the grid.
    struct CriterionEditors
    {
        QComboBox *conector = nullptr;
        QComboBox *campo = nullptr;
        QComboBox *operador = nullptr;
        QLineEdit *valor1 = nullptr;
        QLineEdit *valor2 = nullptr;
    };
    int criterionCount() const { return int(m_rows.size()); }
    CriterionEditors editors(int row) const { return m_rows.at(row); }

    // --- handlers --------------------------------------------------------------------------
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert();
    void DBComboBox2Change();
    void DBEdit1Click();
    void DBEdit2Click();
    void NavInsereClick();
    void NavExcluiClick();

    // The columns the user chooses from: the title the list shows for each (its grids over the
    // list query, left to right), then the fields no grid shows, by their names. A title two
    // columns share gets its band's caption after it (else the field's name). Each item's data
    // is the field's name.
    static QList<std::pair<QString, QString>> fieldChoices(const QWidget *list, dbe::Query &MTable);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void retranslateUi();

private:
    void createComponents();
    void rebuildRows();
    void addRow(int row);
    void makeCurrent(int row);
    void writeValue(int row, const char *field, const QString &value);
    void lockValues(int row);
    void applyParameters(dbe::Query &query, const framework::CriteriaClause &clause) const;
    QList<framework::Criterion> criteria();
    void showCriteriaError();

    // Applies the accepted criteria to MTable; false, with the message shown, when a value or
    // the new statement is refused (the dialog then opens again on what was typed).
    bool applyCriteria(dbe::Query &MTable, const QStringList &previous);
    QWidget *valueBox(int row, int value) const;

    QString m_campoDefault;
    QList<std::pair<QString, QString>> m_campos;   // title shown, field name
    int m_focusRow = -1;                           // the refused value, focused on reopening
    int m_focusValue = 0;
    QList<framework::FilterColumn> m_columns;
    QList<std::pair<QString, QVariant>> m_parametersValues;   // the list's parameters while running
    QList<CriterionEditors> m_rows;
    QWidget *m_rowsPanel = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    int m_current = -1;
    bool m_loading = false;
};
