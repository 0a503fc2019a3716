/*
 * Keeps the files attached to a purchase request: lists them, stores new ones, edits their
 * description and supplier flag, deletes them and opens a copy in the desktop's program. LeAnexos
 * ties the panel to a year and number and opens the list; a post or delete on that list then runs
 * through its after-event into gravaLista, so changes reach the database row by row. The file
 * bytes take another path: insereArquivo writes them with its own INSERT and the viewing reads
 * them back by key. The description is typed in an editor floating over the grid, whose text must
 * be handed to the row before the record moves, which is why the button handlers start with
 * PostaAnexos.
 */
#include "purchase/SolicitacaoAnexos.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <optional>

#include "data/AttachmentFiles.h"
#include "data/Utilities.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"
#include "ui/MessageService.h"

namespace {

const QString CampoChave = QStringLiteral("ID_SOLICITACAO_COMPRA_ANEXOS");
const QString CampoObservacao = QStringLiteral("OBSERVACAO");
const QString CampoNome = QStringLiteral("NOME_ARQUIVO");
const QString CampoEnvia = QStringLiteral("ENVIAR_FORNECEDOR");
const QString CampoAno = QStringLiteral("ANO_SOLICITACAO");
const QString CampoNumero = QStringLiteral("NUMERO_SOLICITACAO");
// The key is drawn from this sequence before the insert, so the adding knows which row to look for
// once the list is read again.
const QString Sequencia = QStringLiteral("DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS");

// Only 1 counts as sent to the supplier; the drawing and the toggle treat null and other values as
// 0.
constexpr int EnviaSim = 1;
constexpr int EnviaNao = 0;
constexpr int ObservacaoTamanho = 400;     // VARCHAR2(400)
constexpr int BytesExame = 4;              // enough for the program signatures
constexpr double BytesPorMegabyte = 1024.0 * 1024.0;

// The list leaves the file's bytes out: a list of large files would otherwise sit in memory
// while the tab is shown. Viewing reads the bytes of one attachment by its key.
const QStringList SqlAnexos = {
    QStringLiteral("SELECT id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo,"),
    QStringLiteral("       observacao, enviar_fornecedor, usuario, data"),
    QStringLiteral("  FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
    QStringLiteral(" WHERE ano_solicitacao = :ano_solicitacao"),
    QStringLiteral("   AND numero_solicitacao = :numero_solicitacao"),
    QStringLiteral(" ORDER BY id_solicitacao_compra_anexos"),
};

// Runs the writes inside the transaction already open on the query's database, or inside one
// opened here. Only a transaction opened here is committed here: when a caller such as a larger
// save has its own, the commit stays with that caller. If the writes throw, the commit is not
// reached and the exception goes on to the caller.
void inOwnTransaction(dbe::Query &query, const std::function<void()> &writes)
{
    dbe::Database *database = query.database();
    if (!database)
        throw dbe::Error(QObject::tr("Anexos: nenhum banco de dados para gravar"));
    std::optional<dbe::Transaction> transaction;
    if (!database->inTransaction())
        transaction.emplace(*database);
    writes();
    if (transaction)
        transaction->commit();
}

// "Envia p/ Fornecedor" drawn as a check box (the field holds 1 or 0).
class CheckDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the cell in two passes: first the ordinary item without text, so selection and focus
    // look as in the other columns, then the check box over it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // Without this the field's 1 or 0 would be drawn under the box.
        background.text.clear();
        QStyle *style = background.widget ? background.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);

        QStyleOptionButton check;
        check.state = QStyle::State_Enabled;
        const QVariant value = index.data(ui::DataSetModel::RawValueRole);
        check.state |= value.isValid() && !value.isNull() && value.toInt() == EnviaSim ? QStyle::State_On : QStyle::State_Off;
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &check, background.widget);
        // Centres the box by stepping back half its size from the cell's centre. A cell of 130 by
        // 20 at the origin has its centre at (64, 9), so a 16 by 16 box starts at (56, 1).
        check.rect = QRect(option.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2), indicator.size());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, background.widget);
    }
};

} // namespace

// The description typed in its cell. A multi-line editor to the form's Enter navigation, so the
// key reaches the panel, which closes the cell and moves to the next one as the grid does.
class TF_SolicitacaoAnexos::DescricaoEditor : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;
};

// The file dialog and the desktop call are held in members, so they can be exchanged for others;
// both are tested for being set before they are called.
TF_SolicitacaoAnexos::TF_SolicitacaoAnexos(QWidget *parent)
    : QWidget(parent)
{
    createComponents();
    OD_Anexos = [](QWidget *owner) { return QFileDialog::getOpenFileName(owner, tr("Abrir")); };
    AbreArquivo = [](const QUrl &file) { return QDesktopServices::openUrl(file); };
}

TF_SolicitacaoAnexos::~TF_SolicitacaoAnexos()
{
    // The grid must not hear of the query closing while the panel goes.
    Q_Anexos->disconnect();
}

// The order matters: the data source needs the query, the grid needs the data source, and the
// description editor is a child of the grid's viewport. The selection model is connected after the
// data source is set, so it is the one belonging to the grid's model at that point.
void TF_SolicitacaoAnexos::createComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlCteCad = new QWidget(this);
    pnlCteCad->setObjectName(QStringLiteral("pnlCteCad"));
    auto *buttons = new QHBoxLayout(pnlCteCad);
    buttons->setContentsMargins(2, 2, 2, 2);
    // The handlers can throw, for example when a save is refused or a file cannot be written, and
    // Qt does not support exceptions leaving a slot, so the click goes through ui::guard.
    const auto makeButton = [this](const char *name, const QString &hint, QStyle::StandardPixmap glyph,
                                   void (TF_SolicitacaoAnexos::*handler)()) {
        auto *button = new ui::SpeedButton(pnlCteCad);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setIcon(style()->standardIcon(glyph));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFixedSize(26, 26);
        button->setHint(hint);
        button->setAccessibleName(hint);
        connect(button, &QAbstractButton::clicked, this, [this, handler] { ui::guard([this, handler] { (this->*handler)(); }); });
        return button;
    };
    B_AdicionaAnexo = makeButton("B_AdicionaAnexo", tr("Adiciona Anexo"), QStyle::SP_FileIcon,
                                 &TF_SolicitacaoAnexos::B_AdicionaAnexoClick);
    B_ExcluiAnexo = makeButton("B_ExcluiAnexo", tr("Exclui Anexo"), QStyle::SP_TrashIcon,
                               &TF_SolicitacaoAnexos::B_ExcluiAnexoClick);
    B_VisualizaAnexo = makeButton("B_VisualizaAnexo", tr("Visualizar Anexo"), QStyle::SP_FileDialogContentsView,
                                  &TF_SolicitacaoAnexos::B_VisualizaAnexoClick);
    buttons->addWidget(B_AdicionaAnexo);
    buttons->addWidget(B_ExcluiAnexo);
    buttons->addWidget(B_VisualizaAnexo);
    buttons->addStretch();
    layout->addWidget(pnlCteCad);

    Q_Anexos = new dbe::Query(this);
    Q_Anexos->setObjectName(QStringLiteral("Q_Anexos"));
    Q_Anexos->setSql(SqlAnexos);
    // A posted row waits in the query's cache until gravaLista applies it, which is what lets a
    // refused delete be taken back with cancelUpdates.
    Q_Anexos->setCachedUpdates(true);
    UPD_Anexos = new dbe::UpdateSql(this);
    UPD_Anexos->setObjectName(QStringLiteral("UPD_Anexos"));
    // Only the two columns the user can edit are updated. The row is found by the key's OLD_
    // value, and the name, user and date stay as they were when the file was added.
    UPD_Anexos->modifySql = {
        QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
        QStringLiteral("   SET OBSERVACAO = :OBSERVACAO, ENVIAR_FORNECEDOR = :ENVIAR_FORNECEDOR"),
        QStringLiteral(" WHERE ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS"),
    };
    // Every column the list holds; the file's bytes are only ever written by the adding.
    UPD_Anexos->insertSql = {
        QStringLiteral("INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
        QStringLiteral("  (ID_SOLICITACAO_COMPRA_ANEXOS, ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO,"),
        QStringLiteral("   OBSERVACAO, ENVIAR_FORNECEDOR, USUARIO, DATA)"),
        QStringLiteral("VALUES (:ID_SOLICITACAO_COMPRA_ANEXOS, :ANO_SOLICITACAO, :NUMERO_SOLICITACAO, :NOME_ARQUIVO,"),
        QStringLiteral("   :OBSERVACAO, :ENVIAR_FORNECEDOR, :USUARIO, :DATA)"),
    };
    UPD_Anexos->deleteSql = {
        QStringLiteral("DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
        QStringLiteral(" WHERE ID_SOLICITACAO_COMPRA_ANEXOS = :OLD_ID_SOLICITACAO_COMPRA_ANEXOS"),
    };
    Q_Anexos->setUpdateObject(UPD_Anexos);
    // These two hooks make a post or a delete reach the database at once; without them the changes
    // would stay in the cache.
    Q_Anexos->afterPost = [this](dbe::Query &query) { Q_AnexosAfterPost(query); };
    Q_Anexos->afterDelete = [this](dbe::Query &query) { Q_AnexosAfterDelete(query); };

    DS_Anexos = new ui::DataSource(this, Q_Anexos);
    DS_Anexos->setObjectName(QStringLiteral("DS_Anexos"));

    cxGrid5 = new ui::DataGrid(this);
    cxGrid5->setObjectName(QStringLiteral("cxGrid5"));
    cxGrid5->setAccessibleName(tr("Anexos"));
    // The rest of the code finds its columns with columnOf and a field name, so they can be
    // reordered here without touching the handlers.
    cxGrid5->setColumns({
        ui::GridColumn(CampoObservacao, tr("Descrição"), -1, 200),
        ui::GridColumn(CampoNome, tr("Nome Arquivo"), -1, 170),
        ui::GridColumn(CampoEnvia, tr("Envia p/ Fornecedor"), -1, 130),
        ui::GridColumn(QStringLiteral("USUARIO"), tr("Usuário"), -1, 100),
        ui::GridColumn(QStringLiteral("DATA"), tr("Data"), -1, 80),
    });
    cxGrid5->setDataSource(DS_Anexos);
    cxGrid5->setItemDelegateForColumn(cxGrid5->columnOf(CampoEnvia), new CheckDelegate(cxGrid5));
    // Enter moves to the next cell, Tab too; the panel edits the description and the flag itself
    // (the triggers say whether the grid may be edited: the read-only lock clears them).
    cxGrid5->setClassic(true);
    cxGrid5->setTabKeyNavigation(true);
    cxGrid5->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    // The filter sees the grid's keys before the grid does, so a letter, F2 or Space can start the
    // panel's own editing.
    cxGrid5->installEventFilter(this);
    // The null string asks abreDescricao to open the cell with the stored text rather than with a
    // typed character.
    connect(cxGrid5, &ui::DataGrid::cellDoubleClicked, this, [this](int, int column) {
        if (column == cxGrid5->columnOf(CampoObservacao))
            ui::guard([this] { abreDescricao(QString()); });
    });
    connect(cxGrid5, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == cxGrid5->columnOf(CampoEnvia))
            ui::guard([this] { alternaEnvio(); });
    });
    // Leaving a row that is being edited writes it (the grid itself moves the record only while
    // the list is browsing): the move posts a changed row and drops an unchanged edit.
    connect(cxGrid5->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // Grid rows count from 0 and record numbers from 1, so row 2 is record 3. When they
        // already match, the change came from the record itself and there is nothing to move.
        if (!current.isValid() || !Q_Anexos->isActive() || Q_Anexos->state() == dbe::DataSetState::Browse
            || current.row() == Q_Anexos->recNo() - 1)
            return;
        ui::guard([this, row = current.row()] {
            // The text must go to the row being left; after setRecNo the current record is another
            // one and the description would land there.
            fechaDescricao(true);
            Q_Anexos->setRecNo(row + 1);
        });
    });
    layout->addWidget(cxGrid5, 1);

    // As a child of the viewport the editor shares its coordinates, so the rectangle of a cell can
    // be used directly as the editor's geometry.
    m_descricao = new DescricaoEditor(cxGrid5->viewport());
    m_descricao->setObjectName(QStringLiteral("edtDescricao"));
    m_descricao->setAccessibleName(tr("Descrição"));
    m_descricao->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_descricao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_descricao->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_descricao->setFrameShape(QFrame::NoFrame);
    m_descricao->document()->setDocumentMargin(1);
    m_descricao->hide();
    m_descricao->installEventFilter(this);
    connect(m_descricao, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_descricao->toPlainText();
        // Covers pasted text as well as typed text. Pasting 405 characters keeps the first 400 and
        // puts the cursor after the last. Setting the text fires this signal again, but the second
        // pass finds exactly 400 and stops.
        if (text.size() > ObservacaoTamanho) {
            QTextCursor cursor = m_descricao->textCursor();
            m_descricao->setPlainText(text.left(ObservacaoTamanho));
            cursor.setPosition(ObservacaoTamanho);
            m_descricao->setTextCursor(cursor);
        }
    });
}

// Null when no description is being typed. Visibility in Qt includes the parents, so the result is
// also null while the panel itself is hidden.
QPlainTextEdit *TF_SolicitacaoAnexos::descricaoEmEdicao() const
{
    return m_descricao->isVisible() ? m_descricao : nullptr;
}

// --- the list ----------------------------------------------------------------------------------

void TF_SolicitacaoAnexos::LeAnexos(const QVariant &anoSolicitacao, const QVariant &numeroSolicitacao)
{
    // Text still in the editor belongs to the list about to be closed and is dropped; a caller
    // that wants it stored calls PostaAnexos first.
    fechaDescricao(false);
    // Kept for the adding, which falls back on them when no active MainTable gives the year and
    // number.
    m_ano = anoSolicitacao;
    m_numero = numeroSolicitacao;
    Q_Anexos->close();
    for (const auto &[name, value] : {std::pair{QStringLiteral("ano_solicitacao"), anoSolicitacao},
                                      std::pair{QStringLiteral("numero_solicitacao"), numeroSolicitacao}}) {
        dbe::Param &param = Q_Anexos->paramByName(name);
        // A missing year or number is sent as NULL. In SQL a comparison with NULL is never true,
        // so a request not yet numbered gets an empty list instead of an error.
        if (value.isNull() || !value.isValid())
            param.clear();
        else
            param.setAsFloat(value.toDouble());
    }
    Q_Anexos->open();
}

// Settles what the user has typed. The editor is closed first because handing over its text may be
// what puts the row into edit; the state is tested only afterwards, and the post then writes the
// row through Q_AnexosAfterPost. In browse state there is nothing to post.
void TF_SolicitacaoAnexos::PostaAnexos()
{
    fechaDescricao(true);
    if (Q_Anexos->isActive()
        && (Q_Anexos->state() == dbe::DataSetState::Edit || Q_Anexos->state() == dbe::DataSetState::Insert))
        Q_Anexos->post();
}

// Removes the attachments of a whole request with one statement, past Q_Anexos and its cache, so a
// list already on screen keeps its rows until LeAnexos runs again. No transaction is opened here;
// the caller decides what the delete belongs to.
void TF_SolicitacaoAnexos::ExcluiAnexos(const QVariant &anoSolicitacao, const QVariant &numeroSolicitacao)
{
    auto query = newQuery({
        QStringLiteral("DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
        QStringLiteral(" WHERE ANO_SOLICITACAO = :ano_solicitacao AND NUMERO_SOLICITACAO = :numero_solicitacao"),
    });
    query->paramByName(QStringLiteral("ano_solicitacao")).setAsFloat(anoSolicitacao.toDouble());
    query->paramByName(QStringLiteral("numero_solicitacao")).setAsFloat(numeroSolicitacao.toDouble());
    query->execSql();
}

// The cache is marked as written only after the updates have gone through. If applying throws,
// commitUpdates is skipped and the caller can still cancel the pending change.
void TF_SolicitacaoAnexos::gravaLista()
{
    inOwnTransaction(*Q_Anexos, [this] { Q_Anexos->applyUpdates(); });
    Q_Anexos->commitUpdates();
}

// A refused write passes its exception on; unlike the delete, the pending change is not cancelled
// here.
void TF_SolicitacaoAnexos::Q_AnexosAfterPost(dbe::Query &)
{
    gravaLista();
}

void TF_SolicitacaoAnexos::Q_AnexosAfterDelete(dbe::Query &)
{
    // A delete the database refused brings the row back: the list shows what is stored.
    try {
        gravaLista();
    } catch (...) {
        Q_Anexos->cancelUpdates();
        throw;
    }
}

// --- adding ------------------------------------------------------------------------------------

void TF_SolicitacaoAnexos::B_AdicionaAnexoClick()
{
    // The list is read again below: a description typed before goes first.
    PostaAnexos();
    // A new request must exist, with its year and number, before a file is tied to it; a save
    // refused by a check throws and the adding stops here.
    if (MainTable && MainTable->isActive()
        && (MainTable->state() == dbe::DataSetState::Edit || MainTable->state() == dbe::DataSetState::Insert)
        && GravaSolicitacao)
        GravaSolicitacao();
    // Read after the save, since that save may be what gave a new request its year and number.
    if (MainTable && MainTable->isActive()) {
        m_ano = MainTable->fieldByName(CampoAno).value();
        m_numero = MainTable->fieldByName(CampoNumero).value();
    }
    // Reached with nulls when neither the request's table nor an earlier LeAnexos supplied both
    // values.
    if (m_ano.isNull() || m_numero.isNull()) {
        ui::warning(tr("Grave a solicitação antes de anexar arquivos."), this);
        return;
    }

    const QString path = OD_Anexos ? OD_Anexos(this) : QString();
    // The row put into edit: the file just stored, else the one the user was on.
    QVariant linha = Q_Anexos->isActive() && !Q_Anexos->isEmpty() ? Q_Anexos->fieldByName(CampoChave).value() : QVariant();
    // Cancelling the dialog gives an empty path and skips only the storing; the list is still read
    // again and a row put into edit. For a user on key 12, cancelling or a refused file returns to
    // 12, while a file stored under key 15 moves to 15.
    if (!path.isEmpty()) {
        const QVariant novo = insereArquivo(path, m_ano, m_numero);
        if (!novo.isNull())
            linha = novo;
    }

    LeAnexos(m_ano, m_numero);
    // An empty list stays as it is: editing it would start a blank row.
    if (Q_Anexos->isEmpty())
        return;
    // Reading the list again loses the position, so the row is found by its key.
    if (!linha.isNull())
        Q_Anexos->locate({CampoChave}, {linha});
    // Leaves the user in the description of the row, ready to type; nothing is written until the
    // row is posted.
    Q_Anexos->edit();
    cxGrid5->setFocusedColumn(cxGrid5->columnOf(CampoObservacao));
    cxGrid5->setFocus();
}

// Stores one file and gives its key. A file gone since the dialog, or a name of blanks only, is
// skipped without a word; a file that cannot be read or is too large is refused with the reason;
// either way the key is null.
QVariant TF_SolicitacaoAnexos::insereArquivo(const QString &path, const QVariant &ano, const QVariant &numero)
{
    const QFileInfo chosen(path);
    // For a symbolic link the size and bytes come from the target, while the stored name is that
    // of the link the user chose: a link contrato.pdf to scan001.pdf is stored as contrato.pdf.
    const QFileInfo file(chosen.isSymLink() ? chosen.symLinkTarget() : path);
    const QString nome = attachments::withoutBidiControls(chosen.fileName());
    if (!file.exists() || nome.trimmed().isEmpty())
        return {};

    const qint64 limite = attachments::maxFileBytes();
    // Sizes are shown in units of 1024 by 1024 bytes, the file with one decimal and the limit with
    // none: 26738688 bytes against a limit of 26214400 reads as 25.5 and 25.
    const auto recusaTamanho = [&](qint64 size) {
        ui::warning(tr("O arquivo \"%1\" tem %2 MB e não pode ser anexado: o limite é de %3 MB.")
                        .arg(nome)
                        .arg(size / BytesPorMegabyte, 0, 'f', 1)
                        .arg(limite / BytesPorMegabyte, 0, 'f', 0),
                    this);
    };
    // Tested before the reading, so that a file over the limit is not loaded into memory just to
    // be refused.
    if (file.size() > limite) {
        recusaTamanho(file.size());
        return {};
    }
    QFile input(file.absoluteFilePath());
    QByteArray bytes;
    // The conditions run left to right: a folder exists but is not a file, the reading happens
    // only after a successful open, and the error is asked for because readAll can return part of
    // the data without any other sign of failure.
    if (!file.isFile() || !input.open(QIODevice::ReadOnly)
        || (bytes = input.readAll(), input.error() != QFileDevice::NoError)) {
        ui::error(tr("Não foi possível ler o arquivo \"%1\": %2. Nada foi anexado.")
                      .arg(QDir::toNativeSeparators(path),
                           file.isFile() ? input.errorString() : tr("não é um arquivo")),
                  this);
        return {};
    }
    // A file that grew since it was measured.
    if (bytes.size() > limite) {
        recusaTamanho(bytes.size());
        return {};
    }
    input.close();

    double chave = 0;
    // Written with a statement of its own because the list's query does not hold the ANEXO column.
    // The description is left out too; the user types it afterwards in the row the adding puts
    // into edit.
    inOwnTransaction(*Q_Anexos, [&] {
        chave = ProximoSequencial(Sequencia);
        auto insert = newQuery({
            QStringLiteral("INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
            QStringLiteral("  (id_solicitacao_compra_anexos, ano_solicitacao, numero_solicitacao, nome_arquivo,"),
            QStringLiteral("   anexo, enviar_fornecedor, usuario, data)"),
            QStringLiteral("VALUES (:id_solicitacao_compra_anexos, :ano_solicitacao, :numero_solicitacao, :nome_arquivo,"),
            QStringLiteral("   :anexo, :enviar_fornecedor, :usuario, :data)"),
        });
        insert->paramByName(QStringLiteral("id_solicitacao_compra_anexos")).setAsFloat(chave);
        insert->paramByName(QStringLiteral("ano_solicitacao")).setAsFloat(ano.toDouble());
        insert->paramByName(QStringLiteral("numero_solicitacao")).setAsFloat(numero.toDouble());
        insert->paramByName(QStringLiteral("nome_arquivo")).setAsString(nome);
        // An empty file is stored as empty bytes, not as no file.
        insert->paramByName(QStringLiteral("anexo")).setValue(bytes.isNull() ? QByteArray("") : bytes);
        // A new attachment starts marked for the supplier; the user clears the flag in the grid if
        // it should stay internal.
        insert->paramByName(QStringLiteral("enviar_fornecedor")).setAsInteger(EnviaSim);
        insert->paramByName(QStringLiteral("usuario")).setAsString(UsuarioAtual());
        // The server's date with the time cut off: a file added at 14:35 is stored with 00:00 of
        // that day.
        insert->paramByName(QStringLiteral("data")).setAsDateTime(DataHoraServidor().date().startOfDay());
        insert->execSql();
    });
    return chave;
}

// --- deleting ----------------------------------------------------------------------------------

void TF_SolicitacaoAnexos::B_ExcluiAnexoClick()
{
    // Posting first keeps a typed description even if the user then answers no to the question.
    PostaAnexos();
    if (!Q_Anexos->isActive() || Q_Anexos->isEmpty() || Q_Anexos->fieldByName(CampoChave).isNull())
        return;
    if (!ui::confirm(tr("Deseja excluir o arquivo?"), this))
        return;
    // The after-delete hook writes this at once, so there is no later save that could still undo
    // it.
    Q_Anexos->deleteRecord();
}

// --- viewing -----------------------------------------------------------------------------------

void TF_SolicitacaoAnexos::B_VisualizaAnexoClick()
{
    PostaAnexos();
    if (!Q_Anexos->isActive() || Q_Anexos->isEmpty() || Q_Anexos->fieldByName(CampoChave).isNull()) {
        ui::information(tr("Não há anexo para visualizar."), this);
        return;
    }
    const QVariant chave = Q_Anexos->fieldByName(CampoChave).value();
    // The stored name becomes part of a path on this computer, so it is cleaned before use.
    const QString nome = attachments::cleanFileName(Q_Anexos->fieldByName(CampoNome).asString());

    QByteArray bytes;
    {
        auto query = newQuery({
            QStringLiteral("SELECT anexo FROM DURVO_MAT.SOLICITACAO_COMPRA_ANEXOS"),
            QStringLiteral(" WHERE id_solicitacao_compra_anexos = :id_solicitacao_compra_anexos"),
        });
        query->paramByName(QStringLiteral("id_solicitacao_compra_anexos")).setAsFloat(chave.toDouble());
        query->open();
        // Reading to the end (one row) gives the statement back, and with it the database's own
        // copy of the bytes, before the field makes the copy written out.
        query->last();
        // The list may be older than the table: the attachment can have been deleted elsewhere
        // since it was read.
        if (query->isEmpty())
            throw dbe::Error(tr("O anexo \"%1\" não existe mais.").arg(nome));
        bytes = query->fieldByName(QStringLiteral("ANEXO")).asBytes();
    }
    // Both the name and the first bytes are examined, so the content counts as well as the
    // extension. The question comes before the copy is written, and a no leaves nothing on disk.
    if (attachments::isExecutableType(nome, bytes.left(BytesExame))
        && !ui::confirm(tr("O arquivo \"%1\" é de um tipo executável: ao abri-lo, ele poderá ser executado como um "
                           "programa. Abra apenas arquivos de origem confiável.\n\nDeseja abrir o arquivo?")
                            .arg(nome),
                        this))
        return;

    // The cast gives the key as plain digits. A double passed straight to QString::number would
    // turn 1234567 into 1.23457e+06.
    const QString path = QDir(attachments::viewFolder(QString::number(qint64(chave.toDouble())))).filePath(nome);
    QFile output(path);
    // The access is narrowed to the owner before the content goes in. The flush belongs to the
    // test because buffered data can still fail to reach a full disk, and the error has to be
    // reported before the file is opened.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || output.write(bytes) != bytes.size() || !output.flush())
        throw dbe::Error(tr("Não foi possível gravar a cópia do anexo em \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), output.errorString()));
    // Closed before the desktop is asked to open it, so the other program does not meet a file
    // still held for writing.
    output.close();
    bytes.clear();
    // Without a program for the type the desktop says nothing: the user is told, and where the
    // copy is, to open it by hand.
    if (AbreArquivo && !AbreArquivo(QUrl::fromLocalFile(path)))
        ui::warning(tr("Não foi possível abrir o arquivo \"%1\": nenhum programa deste computador o abriu.\n\n"
                       "A cópia do anexo está em:\n%2")
                        .arg(nome, QDir::toNativeSeparators(path)),
                    this);
}

// --- editing in the grid -----------------------------------------------------------------------

bool TF_SolicitacaoAnexos::podeEditar() const
{
    // The common gate of the flag and the description. Cleared edit triggers mean the list is
    // locked, and a row without a key is refused because the UPDATE finds its row by that key.
    return isEnabled() && cxGrid5->isEnabled() && cxGrid5->editTriggers() != QAbstractItemView::NoEditTriggers
        && Q_Anexos->isActive() && !Q_Anexos->isEmpty() && !Q_Anexos->fieldByName(CampoChave).isNull();
}

// The flag is written as soon as it is clicked.
void TF_SolicitacaoAnexos::alternaEnvio()
{
    // Text being typed goes to the row first, so the post below writes the description and the
    // flag together.
    fechaDescricao(true);
    if (!podeEditar())
        return;
    dbe::Field &envia = Q_Anexos->fieldByName(CampoEnvia);
    // A flag of 1 becomes 0; 0 and null both become 1.
    const int novo = !envia.isNull() && envia.asInteger() == EnviaSim ? EnviaNao : EnviaSim;
    ui::beginEdit(*Q_Anexos);
    envia.setAsInteger(novo);
    Q_Anexos->post();
}

// Places the editor over the description cell of the current row. A null string opens it with the
// stored text, any other string replaces that text: on a cell holding Nota, F2 shows Nota and
// typing x shows just x. Nothing changes in the row until fechaDescricao.
void TF_SolicitacaoAnexos::abreDescricao(const QString &typed)
{
    if (!podeEditar())
        return;
    const int column = cxGrid5->columnOf(CampoObservacao);
    cxGrid5->setFocusedColumn(column);
    const QModelIndex cell = cxGrid5->model()->index(cxGrid5->currentRow(), column);
    m_descricao->setGeometry(cxGrid5->visualRect(cell));
    m_descricao->setPlainText(typed.isNull() ? Q_Anexos->fieldByName(CampoObservacao).asString() : typed);
    m_descricao->moveCursor(QTextCursor::End);
    m_descricao->show();
    m_descricao->setFocus();
}

// Hands the typed description to the row (it is written when the row is posted) or drops it.
void TF_SolicitacaoAnexos::fechaDescricao(bool keep)
{
    // Hiding the editor takes its focus away, and the FocusOut would call this method again; the
    // flag stops that second call.
    if (!m_descricao->isVisible() || m_closingEditor)
        return;
    m_closingEditor = true;
    const QString text = m_descricao->toPlainText();
    m_descricao->hide();
    m_closingEditor = false;
    if (cxGrid5->isVisible())
        cxGrid5->setFocus();
    if (!keep || !Q_Anexos->isActive() || Q_Anexos->isEmpty())
        return;
    dbe::Field &observacao = Q_Anexos->fieldByName(CampoObservacao);
    // Opening a cell and leaving it untouched does not put the row into edit, so no needless
    // update is written.
    if (text == observacao.asString())
        return;
    ui::beginEdit(*Q_Anexos);
    observacao.setAsString(text);
}

// Handles the keys of two widgets: the description editor while a cell is open, and the grid
// otherwise. Returning true ends the key here; returning false lets the widget handle it as usual.
bool TF_SolicitacaoAnexos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_descricao) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Esc and Enter belong to the cell being edited, not to the window's shortcuts.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
                event->accept();
        } else if (event->type() == QEvent::FocusOut && !m_closingEditor) {
            // Clicking elsewhere keeps the text, as Enter does; only Esc drops it. The flag tells
            // this apart from the focus lost by the editor's own hiding.
            ui::guard([this] { fechaDescricao(true); });
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                ui::guard([this] { fechaDescricao(false); });
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                ui::guard([this] {
                    // The cell is closed before the column moves, so the text is handed over while
                    // the focus is still on the description.
                    fechaDescricao(true);
                    cxGrid5->focusNextColumn();
                });
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: {
                // Leaving the cell: the grid then moves as for the key.
                ui::guard([this] { fechaDescricao(true); });
                // The grid gets a copy of the key, since the original went to the editor. The copy
                // passes through this filter again as a grid key, but these keys carry no
                // printable text, so they fall through to the grid's own navigation.
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QApplication::sendEvent(cxGrid5, &again);
                return true;
            }
            default:
                break;
            }
        }
        return false;
    }
    if (watched == cxGrid5 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool onDescription = cxGrid5->focusedColumn() == cxGrid5->columnOf(CampoObservacao);
        const bool onFlag = cxGrid5->focusedColumn() == cxGrid5->columnOf(CampoEnvia);
        // Shift is not counted, so a capital letter opens the cell like a small one, while
        // combinations with Ctrl, Alt or Meta stay with the grid.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (onFlag && plain && key->key() == Qt::Key_Space) {
            ui::guard([this] { alternaEnvio(); });
            return true;
        }
        // In a locked or empty list the key is left to the grid.
        if (onDescription && plain && podeEditar()) {
            if (key->key() == Qt::Key_F2) {
                ui::guard([this] { abreDescricao(QString()); });
                return true;
            }
            const QString text = key->text();
            // Enter, Tab, Esc and Backspace carry control characters or no text and go on to the
            // grid. A printable character opens the cell and becomes its first character, so the
            // keystroke is not lost.
            if (!text.isEmpty() && text.at(0).isPrint()) {
                ui::guard([this, text] { abreDescricao(text); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
