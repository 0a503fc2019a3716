#pragma once

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "engine/Query.h"

class QPlainTextEdit;

namespace dbe {
class UpdateSql;
}

namespace ui {
class DataGrid;
class DataSource;
class SpeedButton;
}

// The tab "Anexos" of the request editor: the files attached to one request (its year and
// number), each stored whole in the database, with a description typed in the grid and the flag
// "Envia p/ Fornecedor" (ticked = sent to the supplier with the purchase).
//
// The editor embeds the panel and tells it:
//   MainTable            the request row (its year and number; saved before a file is added)
//   GravaSolicitacao     saves the request and puts it back into edit; a refused save throws
//                        and the adding stops there
//   LeAnexos(ano, num)   re-reads the list when the editor shows a request
//   PostaAnexos()        when the editor closes: writes a description still being typed
//   ExcluiAnexos(...)    inside the transaction that deletes the request
// and binds its child-row menu to B_AdicionaAnexo / B_ExcluiAnexo / B_VisualizaAnexo.
//
// Adding runs its own statement (outside the list's cached updates) and refuses a file larger
// than attachments::maxFileBytes(). Viewing writes a private copy (data/AttachmentFiles.h) and
// hands it to the desktop; a file of an executable type is opened only when the user agrees.
class TF_SolicitacaoAnexos : public QWidget
{
    Q_OBJECT
public:
    explicit TF_SolicitacaoAnexos(QWidget *parent = nullptr);
    ~TF_SolicitacaoAnexos() override;

    // --- components ------------------------------------------------------------------------
    QWidget *pnlCteCad = nullptr;
    ui::SpeedButton *B_AdicionaAnexo = nullptr;
    ui::SpeedButton *B_ExcluiAnexo = nullptr;
    ui::SpeedButton *B_VisualizaAnexo = nullptr;
    ui::DataGrid *cxGrid5 = nullptr;
    ui::DataSource *DS_Anexos = nullptr;
    dbe::Query *Q_Anexos = nullptr;
    dbe::UpdateSql *UPD_Anexos = nullptr;

    // The open-file dialog (any file): the chosen path, empty when cancelled. Tests replace it.
    std::function<QString(QWidget *parent)> OD_Anexos;
    // Hands a written copy to the desktop's application for its type (QDesktopServices).
    std::function<bool(const QUrl &file)> AbreArquivo;

    // --- set by the editor ---------------------------------------------------------------------
    QPointer<dbe::Query> MainTable;
    std::function<void()> GravaSolicitacao;

    void LeAnexos(const QVariant &anoSolicitacao, const QVariant &numeroSolicitacao);
    void PostaAnexos();
    // Deletes every attachment of a request, within the caller's transaction (the request's
    // delete), so that both go or neither.
    static void ExcluiAnexos(const QVariant &anoSolicitacao, const QVariant &numeroSolicitacao);

    // The description being typed in the grid; null while no cell is edited.
    QPlainTextEdit *descricaoEmEdicao() const;

    // --- handlers --------------------------------------------------------------------------
    virtual void B_AdicionaAnexoClick();
    virtual void B_ExcluiAnexoClick();
    virtual void B_VisualizaAnexoClick();
    virtual void Q_AnexosAfterPost(dbe::Query &query);
    virtual void Q_AnexosAfterDelete(dbe::Query &query);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class DescricaoEditor;

    void createComponents();
    void gravaLista();
    QVariant insereArquivo(const QString &path, const QVariant &ano, const QVariant &numero);
    bool podeEditar() const;
    void alternaEnvio();
    void abreDescricao(const QString &typed);
    void fechaDescricao(bool keep);

    QVariant m_ano;
    QVariant m_numero;
    DescricaoEditor *m_descricao = nullptr;
    bool m_closingEditor = false;
};
