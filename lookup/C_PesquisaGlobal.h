#pragma once

#include <QVariantList>

#include "lookup/LookupDialog.h"

class QLabel;

// The first generation of the lookup. The caller configures it before opening: it puts its own
// statement into Query's SQL and sets ResultField (1-based result column) and WordSearch
// (whether the search panel is used). With WordSearch the statement carries the parameter
// ":WordSearch" where the typed value is compared; the value, upper-cased and trimmed, is bound
// with "%" where the chosen position says (anywhere, at the start, at the end).
// A title click orders by that column, alternating ascending and descending.
class TF_PesquisaGlobal : public lookup::LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    // Shows the rows of the configured statement; on OK returns the value of column ResultField
    // and keeps every column of the chosen row for GetResults; otherwise returns Null and keeps
    // the previous row. The query is closed at the end.
    QVariant Open();
    // A column (1-based) of the row last accepted; Null when there is none.
    QVariant GetResults(int index) const;

    int ResultField = 1;
    bool WordSearch = false;
    QWidget *TableForm = nullptr;

    QLabel *Label1 = nullptr;                    // "Modo de Pesquisa:"
    QRadioButton *RadioButton1 = nullptr;        // the value anywhere in the column
    QRadioButton *RadioButton2 = nullptr;        // the column starts with the value
    QRadioButton *RadioButton3 = nullptr;        // the column ends with the value
    QAction *Pesquisar2 = nullptr;               // the search panel's Enter: search, then the grid

    void B_PesquisaClick() override;
    void DBGrid1TitleClick(int column) override;
    void FormShow() override;

protected:
    void retranslateUi() override;

private:
    // Binds the parameter WordSearch from the typed text by the chosen position.
    void bindWordSearch();

    QVariantList m_results;
};

namespace lookup {

// The module-wide instance, made and freed with the other lookups (C_PesquisaGlobal5.h).
TF_PesquisaGlobal *F_PesquisaGlobal();

// The parameter the first generation's statements compare the typed value with.
inline const QString WordSearchParam = QStringLiteral("WordSearch");

} // namespace lookup
