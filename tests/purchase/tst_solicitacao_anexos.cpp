// The attachment tab of the request editor (TF_SolicitacaoAnexos), driven by clicks and keys on a
// development database: adding (a new request saved first, a refused save adds nothing, a
// cancelled dialog on an empty list adds no blank row), files stored and viewed byte for byte,
// copies in private subfolders removed at LibExit, the flag written at once, the description
// written when the row is left or the editor closes, deleting with its question, the size limit,
// files of executable types, unreadable files, and a request's delete taking its attachments.
// Through the real request editor opened from the list on the demo database: a file added and
// then described, adding to a request that cannot be saved, a file no program opens.

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "data/AttachmentFiles.h"
#include "engine/Database.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"
#include "framework/C_DetailGrid2.h"
#include "module/ModuleApplication.h"
#include "purchase/SolicitacaoAnexos.h"
#include "tests/purchase/EditorPelaLista.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

using testsupport::FixtureDatabase;
using editorpelalista::Editor;

namespace {

// These texts are compared with what the program shows, so a question reworded there has to be
// reworded here too.
const QString PerguntaExcluirArquivo = QStringLiteral("Deseja excluir o arquivo?");
const QString PerguntaExcluirRegistro = QStringLiteral("Deseja excluir registro?");
const QString InformeQuantidade = QStringLiteral("Informe a quantidade.");
// SQL handed straight to the fixture database uses this double underscore form of the table name,
// while SQL given to a dbe::Query writes the owner and a dot, as in DURVO_MAT.SOLICITACAO_COMPRA.
const QString TabelaAnexos = QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS");
constexpr int Ano = 2026;
// The type matters as well as the value: Qt Test checks what is streamed into a data row against
// its column, and the size column of limiteDeTamanho_data is qint64, so Megabyte + 1 and 3 *
// Megabyte must be qint64 too.
constexpr qint64 Megabyte = 1024 * 1024;

// Builds the whole question around the file name. The name passed must be the one the user should
// see, so nomeSemControlesDeDirecao passes the cleaned name and not the one on disk.
QString perguntaExecutavel(const QString &nome)
{
    return QStringLiteral("O arquivo \"%1\" é de um tipo executável: ao abri-lo, ele poderá ser executado como um "
                          "programa. Abra apenas arquivos de origem confiável.\n\nDeseja abrir o arquivo?")
        .arg(nome);
}

// The same seed gives the same bytes in each run, so a failing round trip can be repeated. The
// loop keeps the low 8 bits of each generated number.
QByteArray bytesAleatorios(qint64 size, quint32 seed)
{
    // Left uninitialized because the loop below overwrites each byte, which matters a little at 50
    // MB.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(gen.generate() & 0xff);
    return bytes;
}

// The request table with a caller's cached-updates query over it (as the request list and the
// batch editor hand one to the editor), files to attach, and what the desktop was asked to open.
struct Ambiente
{
    // Declared first and so destroyed last, after the query that reads from it.
    FixtureDatabase db;
    testsupport::ReportedErrors erros;
    QTemporaryDir arquivos;
    dbe::Query solicitacoes;
    dbe::UpdateSql atualiza;
    // Filled by the AbreArquivo function that prepara installs, in the order of the views; nothing
    // is passed on to the desktop.
    QList<QUrl> abertos;

    Ambiente()
    {
        // In both fixtures the alias is bound before the first query or window is opened; keep
        // that order when adding set-up steps.
        db.bindAlias();
        // Requests 1 and 2 start with a quantity of 3, which passes the check in beforePost.
        // Number 10 stays free for the request a test creates.
        for (int numero : {1, 2})
            db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, "
                                   "CODIGO_EMPRESA, QUANTIDADE) VALUES (?1, ?2, 1, 3)"),
                    {Ano, numero});
        // The order is relied on: first() must land on request 1 and last() on request 2, as
        // excluirSolicitacaoExcluiAnexos expects.
        solicitacoes.setSql(QStringLiteral("SELECT ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, QUANTIDADE "
                                           "FROM DURVO_MAT.SOLICITACAO_COMPRA ORDER BY NUMERO_SOLICITACAO"));
        solicitacoes.setCachedUpdates(true);
        atualiza.insertSql = {QStringLiteral("INSERT INTO DURVO_MAT.SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, "
                                             "CODIGO_EMPRESA, QUANTIDADE) VALUES (:ANO_SOLICITACAO, :NUMERO_SOLICITACAO, "
                                             ":CODIGO_EMPRESA, :QUANTIDADE)")};
        // The row is found by its old key and QUANTIDADE is the one column written, so a changed
        // year or number would not reach the database through this statement.
        atualiza.modifySql = {QStringLiteral("UPDATE DURVO_MAT.SOLICITACAO_COMPRA SET QUANTIDADE = :QUANTIDADE "
                                             "WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO")};
        atualiza.deleteSql = {QStringLiteral("DELETE FROM DURVO_MAT.SOLICITACAO_COMPRA "
                                             "WHERE ANO_SOLICITACAO = :OLD_ANO_SOLICITACAO AND NUMERO_SOLICITACAO = :OLD_NUMERO_SOLICITACAO")};
        solicitacoes.setUpdateObject(&atualiza);
        // A new request gets its number and company as the batch editor gives them.
        solicitacoes.afterInsert = [](dbe::Query &q) {
            q.fieldByName(QStringLiteral("ANO_SOLICITACAO")).setAsInteger(Ano);
            // The tests that create a request look it up in the database by this number.
            q.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).setAsInteger(10);
            q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
        };
        // This is the refusal the tests provoke. The warning comes first, then the post is broken
        // off, so the user sees one message. A new request whose quantity was never typed ends
        // here as well, which gravacaoRecusadaNaoAdiciona uses.
        solicitacoes.beforePost = [](dbe::Query &q) {
            if (q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat() <= 0) {
                ui::warning(InformeQuantidade);
                dbe::abortSilently();
            }
        };
        solicitacoes.open();
    }
    // Runs before the members are destroyed. Removing the copies here lets the next test start
    // with none, which tipoExecutavelPergunta needs when it checks that a declined view wrote
    // nothing.
    ~Ambiente() { attachments::removeViewCopies(); }

    // Adds files named so (their content is their name) through the button, one by one.
    void anexa(TF_SolicitacaoAnexos &painel, QStringList *escolhas, const QStringList &nomes)
    {
        // Each path is queued just before its click because the dialog function set by prepara
        // takes one path per call. The panel must therefore have been prepared with this same
        // list.
        for (const QString &nome : nomes) {
            *escolhas << arquivo(nome, nome.toUtf8());
            ui::clickButton(painel.B_AdicionaAnexo);
        }
    }

    // Writes a file to attach and returns its full path. The name may carry folders: "a/foto.jpg"
    // first creates "a" in the temporary folder, so two files can share a name.
    QString arquivo(const QString &relativo, const QByteArray &conteudo)
    {
        const QString path = arquivos.filePath(relativo);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A short write counts as a failure too. The run is stopped at once, since a test on a
        // half-written file would report the wrong cause.
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The panel on its own, showing request `numero`; the dialog answers with the queued paths.
    void prepara(TF_SolicitacaoAnexos &painel, int numero, QStringList *escolhas)
    {
        // An empty list answers with an empty path, which is how a cancelled dialog looks to the
        // panel. The function keeps the pointer, so the list must outlive the panel; the tests
        // declare it first for that reason.
        painel.OD_Anexos = [escolhas](QWidget *) { return escolhas->isEmpty() ? QString() : escolhas->takeFirst(); };
        // Answering true tells the panel that the file was opened.
        // noEditorArquivoQueNenhumProgramaAbre answers false to get the other path.
        painel.AbreArquivo = [this](const QUrl &url) {
            abertos << url;
            return true;
        };
        // The cursor is moved to the request before the panel receives the table, so the current
        // row of MainTable and the keys given to LeAnexos name the same request.
        solicitacoes.locate({QStringLiteral("NUMERO_SOLICITACAO")}, {numero});
        painel.MainTable = &solicitacoes;
        painel.LeAnexos(Ano, numero);
        painel.resize(700, 300);
        // A failing QVERIFY returns from this helper and not from the test that called it: the
        // failure is recorded, but the test goes on. It also obliges the helper to return void.
        QVERIFY(testsupport::showActive(&painel));
    }

    // Request 1 shown, "contrato.odt" added and viewed through the buttons.
    void contratoAnexadoEVisto(TF_SolicitacaoAnexos &painel, QStringList *escolhas)
    {
        *escolhas << arquivo(QStringLiteral("contrato.odt"), "contrato");
        prepara(painel, 1, escolhas);
        ui::clickButton(painel.B_AdicionaAnexo);
        ui::clickButton(painel.B_VisualizaAnexo);
    }

    // Counts in the database itself and not in the panel's list, so a row that is merely shown or
    // still in edit is not mistaken for a stored one.
    int anexos(int numero)
    {
        return db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS "
                                       "WHERE ANO_SOLICITACAO = ?1 AND NUMERO_SOLICITACAO = ?2"),
                        {Ano, numero})
            .toInt();
    }
    // The column name is put into the SQL text because a column cannot be a bound parameter; the
    // file name is bound. A null answer can mean a null column or no such row:
    // excluirPerguntaEApaga reads a null id as proof that the row is gone. The lookup fits tests
    // where the name occurs once.
    QVariant coluna(const char *nome, const QString &arquivoNome)
    {
        return db.value(QStringLiteral("SELECT %1 FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS WHERE NOME_ARQUIVO = ?1")
                            .arg(QLatin1String(nome)),
                        {arquivoNome});
    }
};

// The demo database with the request list open; the request of material 1010 has two files (a
// data sheet, then a photo).
struct Demo
{
    FixtureDatabase db{FixtureDatabase::Demo};
    testsupport::ReportedErrors erros;
    QTemporaryDir arquivos;
    // Held by pointer so that the window can be created after the constructor has set the clock
    // and bound the alias, and closed at a chosen moment in the destructor.
    std::unique_ptr<TF_SolicitacaoCompraLote> lista;
    int comAnexos = 0;

    Demo()
    {
        constexpr int MeioDia = 12;
        // Moves the database clock into the hour of noon whatever the time of the run: at 23:40
        // the offset is 12 - 23 = -11, giving 12:40. The date then does not change halfway through
        // a test.
        db.setClockOffset(MeioDia - QTime::currentTime().hour());
        db.bindAlias();
        // The number is looked up by material so that the tests do not depend on how the demo data
        // is numbered. The condition on ID_SOLICITACAO_LOTE leaves out requests that belong to a
        // batch. No match would give 0.
        comAnexos = db.value(QStringLiteral("SELECT NUMERO_SOLICITACAO FROM DURVO_MAT__SOLICITACAO_COMPRA"
                                            " WHERE CODIGO_MATERIAL = 1010 AND ID_SOLICITACAO_LOTE IS NULL"))
                        .toInt();
        lista = std::make_unique<TF_SolicitacaoCompraLote>();
        testsupport::showActive(lista.get());
    }
    ~Demo()
    {
        // Members are destroyed after this body has run, so without the reset the list would still
        // be open while the copies are removed.
        lista.reset();
        attachments::removeViewCopies();
    }

    // Takes a plain file name: unlike the helper of the same name in Ambiente, it creates no
    // folders.
    QString arquivo(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(arquivos.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        return f.fileName();
    }
    // Reads the stored description, so a text still held in the editor's row does not show up
    // here.
    QVariant observacao(const QString &nome)
    {
        return db.value(QStringLiteral("SELECT OBSERVACAO FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS WHERE NOME_ARQUIVO = ?1"),
                        {nome});
    }
    int anexos()
    {
        return db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS WHERE NUMERO_SOLICITACAO = ?1"),
                        {comAnexos})
            .toInt();
    }
};

// The editor's tab "Anexos", clicked.
TF_SolicitacaoAnexos &abaAnexos(Editor &e)
{
    // The tab is found through its page and clicked at its centre, so the tabs may change order
    // and the page still changes as it does for a user. The reference returned is good while the
    // editor exists, that is, inside the function passed to altera.
    QTabBar *abas = e.PageControl1->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(e.PageControl1->indexOf(e.Anexos)).center());
    return *e.PainelAnexos;
}

// A small request editor of the second generation holding the tab as the real one does: the
// child-row menu on the grid, saving first when adding, the list posted at close, the
// attachments deleted with the request.
class TelaSolicitacao : public TF_DetailGrid2
{
public:
    ui::DataSource *DS_Main = new ui::DataSource(this);
    // The two widgets are created without a parent; adding them to ClientLayout in the constructor
    // gives them one, and with it an owner.
    ui::DBEdit *edtQuantidade = new ui::DBEdit;
    TF_SolicitacaoAnexos *Anexos = new TF_SolicitacaoAnexos;
    QAction *Visualiza1 = nullptr;

    TelaSolicitacao()
    {
        setWindowTitle(QStringLiteral("Solicitação de Teste"));
        ClientLayout->addWidget(ui::captionLabel(QStringLiteral("&Quantidade"), edtQuantidade, ClientArea));
        ClientLayout->addWidget(edtQuantidade);
        edtQuantidade->setDataSource(DS_Main);
        edtQuantidade->setDataField(QStringLiteral("QUANTIDADE"));
        ClientLayout->addWidget(Anexos);
        // Ties the grid's child menu to the panel's buttons, so that Insert pressed in the grid
        // ends up in B_AdicionaAnexo. There is no button for modifying, hence the null, and the
        // menu entry for it is hidden below.
        bindChildCommands(Anexos->cxGrid5, Anexos->B_AdicionaAnexo, nullptr, Anexos->B_ExcluiAnexo);
        Modifica1->setVisible(false);
        Visualiza1 = ui::addMenuItem(PopupMenu2, this, Anexos->B_VisualizaAnexo);
        Visualiza1->setText(QStringLiteral("Visualiza Anexo"));
        // The panel calls this before it adds a file, because an attachment needs its request in
        // the database. After the save the row goes back into edit so that the user can carry on
        // with the form. When the save is refused, the row has to stay in insert and no file
        // dialog may open, which gravacaoRecusadaNaoAdiciona checks.
        Anexos->GravaSolicitacao = [this] {
            Grava();
            MainTable->edit();
        };
        FirstTabField = edtQuantidade;
        resize(700, 400);
    }

    // Hands the panel the request on display. For a new one the key comes from afterInsert (2026
    // and 10), so the list is read for a request that has no attachments yet.
    void FormShow() override
    {
        TF_DetailGrid2::FormShow();
        DS_Main->setDataSet(MainTable);
        Anexos->MainTable = MainTable;
        Anexos->LeAnexos(MainTable->fieldByName(QStringLiteral("ANO_SOLICITACAO")).value(),
                         MainTable->fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).value());
    }

    // PostaAnexos writes a description whose row was never left. Without it, text typed just
    // before closing would be lost, which descricaoGravadaAoFecharOEditor checks.
    void FormClose(QCloseEvent *event) override
    {
        TF_DetailGrid2::FormClose(event);
        Anexos->PostaAnexos();
    }

    // Deletes the request and, if that succeeds, its attachments. The attachment delete is hooked
    // into the base class's delete through OnCommit, so a refused delete leaves them in place.
    bool ExcluiRegistro(dbe::Query &query) override
    {
        // Year and number are copied out now, since after the delete the query no longer stands on
        // this row.
        const QVariant ano = query.fieldByName(QStringLiteral("ANO_SOLICITACAO")).value();
        const QVariant numero = query.fieldByName(QStringLiteral("NUMERO_SOLICITACAO")).value();
        OnCommit = [ano, numero](bool excluido) {
            if (excluido)
                TF_SolicitacaoAnexos::ExcluiAnexos(ano, numero);
        };
        // Clears the hook on each way out, including the exception of a refused delete. If it
        // stayed set, a later operation of this form could delete the attachments of the earlier
        // request.
        const auto limpa = qScopeGuard([this] { OnCommit = nullptr; });
        return TF_DetailGrid2::ExcluiRegistro(query);
    }
};

// The column is looked up by field name, so the tests do not depend on the column order. The point
// is in viewport coordinates, which is why clicaCelula sends its click to the viewport and not to
// the grid.
QPoint centroCelula(ui::DataGrid &grid, int row, const QString &field)
{
    return grid.visualRect(grid.model()->index(row, grid.columnOf(field))).center();
}

void clicaCelula(ui::DataGrid &grid, int row, const QString &field)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centroCelula(grid, row, field));
}

// Types text as a user does: each character goes to the widget that has the focus then (the
// first one typed on a description cell opens its editor, the next ones go into it).
void digita(const QString &texto)
{
    for (const QChar c : texto) {
        // Asked again for each character because the focus moves from the grid to the cell editor
        // after the first one. The window must be active, or there is no focus widget to type
        // into.
        QWidget *focado = QApplication::focusWidget();
        // The character travels as the text of the event without a key code, so accented letters
        // such as "ç" are typed like the others.
        QTest::sendKeyEvent(QTest::Click, focado, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// An object without an accessible interface gives an empty string, so the comparison in the test
// fails with a readable message instead of following a null pointer.
QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// True when the path exists and none of the six group and other bits is set: mode 0700 passes,
// 0750 fails on group read and execute. A missing path is false, so one check covers both presence
// and privacy. The owner's own bits are not looked at.
bool somenteDono(const QString &path)
{
    const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && !(QFileInfo(path).permissions() & outros);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init before each test and before each
// data row. A slot ending in _data fills the rows for the slot of the same name without the
// ending.
class TstSolicitacaoAnexos : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // limiteDeTamanho sets this variable for its own rows; clearing it here keeps that limit
        // out of the tests that run afterwards.
        qunsetenv("ERP_ATTACHMENT_MAX_MB");
        // No configuration file of the machine may change the limit under test.
        qputenv("ERP_MODULE_CONFIG", QByteArrayLiteral("/nonexistent/module.conf"));
    }

    void adicionarGravaAntesUmaSolicitacaoNova();
    void gravacaoRecusadaNaoAdiciona();
    void arquivosIdaEVolta_data();
    void arquivosIdaEVolta();
    void mesmoNomeEmSubpastasSeparadas();
    void nomeComPastasGravadoNaSubpasta();
    void pastaPrivadaRemovidaNoLibExit();
    void pastaDoUsuarioTomadaPorOutro_data();
    void pastaDoUsuarioTomadaPorOutro();
    void enviaFornecedorGravadoNaHora();
    void descricaoGravadaAoSairDaLinha();
    void descricaoGravadaAoFecharOEditor();
    void excluirPerguntaEApaga();
    void dialogoCanceladoNaListaVaziaNaoCriaLinha();
    void limiteDeTamanho_data();
    void limiteDeTamanho();
    void tipoExecutavelPergunta_data();
    void tipoExecutavelPergunta();
    void nomeSemControlesDeDirecao_data();
    void nomeSemControlesDeDirecao();
    void arquivoIlegivel_data();
    void arquivoIlegivel();
    void excluirSolicitacaoExcluiAnexos();
    void nomesAcessiveis();
    void noEditorAdicionarEDescrever();
    void noEditorSolicitacaoQueNaoGrava();
    void noEditorArquivoQueNenhumProgramaAbre();
};

void TstSolicitacaoAnexos::adicionarGravaAntesUmaSolicitacaoNova()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    const QString path = a.arquivo(QStringLiteral("orcamento.pdf"), QByteArrayLiteral("%PDF-1.4 orcamento"));
    TelaSolicitacao tela;
    tela.Anexos->OD_Anexos = [&](QWidget *) { return path; };
    ui::runInModal(tela, [&] { tela.NovoRegistro(a.solicitacoes); }, [&] {
        // The new row is still unsaved at this point, so adding a file has something to save
        // first.
        QCOMPARE(a.solicitacoes.state(), dbe::DataSetState::Insert);
        QTest::keyClicks(tela.edtQuantidade, QStringLiteral("5"));
        // Insert in the attachment grid is the child menu's "&Adiciona".
        tela.Anexos->cxGrid5->setFocus();
        QTest::keyClick(tela.Anexos->cxGrid5, Qt::Key_Insert);
        // The request is in the database, and the row is back in edit.
        QCOMPARE(a.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA "
                                           "WHERE ANO_SOLICITACAO = ?1 AND NUMERO_SOLICITACAO = 10"),
                            {Ano})
                     .toInt(),
                 5);
        QCOMPARE(a.solicitacoes.state(), dbe::DataSetState::Edit);
        // The list shows the new attachment, ready for its description.
        QCOMPARE(tela.Anexos->Q_Anexos->recordCount(), 1);
        QCOMPARE(tela.Anexos->Q_Anexos->state(), dbe::DataSetState::Edit);
        // The focus already sits on the description cell, so the user can type without another
        // click.
        QCOMPARE(tela.Anexos->cxGrid5->focusedFieldName(), QStringLiteral("OBSERVACAO"));
    });
    QCOMPARE(a.anexos(10), 1);
    QCOMPARE(a.coluna("ENVIAR_FORNECEDOR", QStringLiteral("orcamento.pdf")).toInt(), 1);
    QCOMPARE(a.coluna("USUARIO", QStringLiteral("orcamento.pdf")).toString(), QStringLiteral("COMPRADOR"));
    // Null and not an empty text, since nobody has typed a description.
    QVERIFY(a.coluna("OBSERVACAO", QStringLiteral("orcamento.pdf")).isNull());
    const QDateTime data = dbe::fromDays(a.coluna("DATA", QStringLiteral("orcamento.pdf")).toDouble());
    // DATA is stored as a number of days, and a whole number is midnight. A fraction such as .5
    // would read as noon here, so this shows that the time of day was cut off.
    QCOMPARE(data.time(), QTime(0, 0));
    QVERIFY(data.date().isValid());
    QCOMPARE(a.coluna("ANEXO", QStringLiteral("orcamento.pdf")).toByteArray(), QByteArrayLiteral("%PDF-1.4 orcamento"));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstSolicitacaoAnexos::gravacaoRecusadaNaoAdiciona()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    // The quantity is left empty on purpose: beforePost refuses the save that adding a file
    // starts, and this is the warning it shows.
    mensagens.expect(InformeQuantidade);
    TelaSolicitacao tela;
    int dialogos = 0;
    // The function returns a real file, so if the dialog were opened in spite of the refusal, an
    // attachment could be stored and the counts below would show it.
    tela.Anexos->OD_Anexos = [&](QWidget *) {
        ++dialogos;
        return a.arquivo(QStringLiteral("x.txt"), "x");
    };
    ui::runInModal(tela, [&] { tela.NovoRegistro(a.solicitacoes); }, [&] {
        ui::clickButton(tela.Anexos->B_AdicionaAnexo);
        // The refused row is still the unsaved one, so nothing the user has entered is lost.
        QCOMPARE(a.solicitacoes.state(), dbe::DataSetState::Insert);
    });
    QCOMPARE(dialogos, 0);
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(TabelaAnexos)).toInt(), 0);
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 10")).toInt(), 0);
}

void TstSolicitacaoAnexos::arquivosIdaEVolta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("conteudo");
    QTest::newRow("vazio") << QStringLiteral("vazio.txt") << QByteArray();
    QTest::newRow("acentos e espaços") << QStringLiteral("Cotação de preços nº 3 — açúcar.pdf")
                                       << bytesAleatorios(70000, 1);
    // The length is given because the data begins with a zero byte: built from the pointer alone,
    // the array would end at once and the row would test an empty file.
    QTest::newRow("bytes nulos") << QStringLiteral("planta.dwg") << QByteArray("\0\0\x01\xff\0", 5);
    // 50 * 1048576 = 52428800 bytes. With the environment variable and the configuration file both
    // ruled out by init, this is the largest size the default limit lets through.
    QTest::newRow("50 MB, o limite") << QStringLiteral("grande.dat") << bytesAleatorios(50 * Megabyte, 2);
}

void TstSolicitacaoAnexos::arquivosIdaEVolta()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, conteudo);
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas{a.arquivo(nome, conteudo)};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    QCOMPARE(a.anexos(1), 1);
    QCOMPARE(a.coluna("NOME_ARQUIVO", nome).toString(), nome);
    const QByteArray guardado = a.coluna("ANEXO", nome).toByteArray();
    // The sizes are compared first, so a truncated file fails with two readable numbers. The
    // contents go through QVERIFY, which reports a mismatch without printing the bytes.
    QCOMPARE(guardado.size(), conteudo.size());
    QVERIFY(guardado == conteudo);
    QVERIFY(!a.coluna("ANEXO", nome).isNull());   // an empty file is stored, not a missing one

    ui::clickButton(painel.B_VisualizaAnexo);
    QCOMPARE(a.abertos.size(), 1);
    const QString copia = a.abertos.first().toLocalFile();
    QCOMPARE(QFileInfo(copia).fileName(), nome);
    // The slash is part of the check: without it a neighbouring folder whose name merely begins
    // with the session folder's name would pass.
    QVERIFY(copia.startsWith(attachments::sessionFolder() + QLatin1Char('/')));
    QFile f(copia);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == conteudo);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstSolicitacaoAnexos::mesmoNomeEmSubpastasSeparadas()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas{a.arquivo(QStringLiteral("a/foto.jpg"), "primeira"), a.arquivo(QStringLiteral("b/foto.jpg"), "segunda")};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    ui::clickButton(painel.B_AdicionaAnexo);
    QCOMPARE(a.anexos(1), 2);
    QCOMPARE(painel.Q_Anexos->recordCount(), 2);

    // Both views are made before either copy is read, so a second copy written over the first
    // would be noticed below.
    for (int linha : {0, 1}) {
        painel.cxGrid5->setFocus();
        clicaCelula(*painel.cxGrid5, linha, QStringLiteral("NOME_ARQUIVO"));
        // Grid rows count from 0 and record numbers from 1, so a click on row 0 must give record
        // 1.
        QCOMPARE(painel.Q_Anexos->recNo(), linha + 1);
        ui::clickButton(painel.B_VisualizaAnexo);
    }
    QCOMPARE(a.abertos.size(), 2);
    const QString primeira = a.abertos.at(0).toLocalFile(), segunda = a.abertos.at(1).toLocalFile();
    QVERIFY(QFileInfo(primeira).absolutePath() != QFileInfo(segunda).absolutePath());
    QCOMPARE(QFileInfo(primeira).fileName(), QStringLiteral("foto.jpg"));
    QFile f1(primeira), f2(segunda);
    QVERIFY(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    QCOMPARE(f1.readAll(), QByteArray("primeira"));   // the second view replaced nothing
    QCOMPARE(f2.readAll(), QByteArray("segunda"));
}

void TstSolicitacaoAnexos::nomeComPastasGravadoNaSubpasta()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    // Stored by another program with folder parts and "..".
    a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, "
                             "ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR) "
                             "VALUES (77, ?1, 1, ?2, ?3, 1)"),
              {Ano, QStringLiteral("..\\../../etc/../..\\relatorio.txt"), QByteArray("conteudo")});
    // Nothing is added in this test, so the dialog has no answers. The row inserted above has to
    // exist before prepara, which reads the list.
    QStringList escolhas;
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_VisualizaAnexo);
    QCOMPARE(a.abertos.size(), 1);
    const QString copia = a.abertos.first().toLocalFile();
    // The subfolder is named after the attachment's id, 77, and the copy lies directly in it: none
    // of the ".." parts moved it elsewhere.
    QCOMPARE(QFileInfo(copia).absolutePath(), QDir(attachments::sessionFolder()).filePath(QStringLiteral("77")));
    // Slash and backslash both separate folders, and just the last part is kept.
    QCOMPARE(QFileInfo(copia).fileName(), QStringLiteral("relatorio.txt"));
    // When the last part is no usable file name, as with ".." here and at the end of "a/b/../..",
    // a fixed name takes its place.
    QCOMPARE(attachments::cleanFileName(QStringLiteral("..")), QStringLiteral("anexo"));
    QCOMPARE(attachments::cleanFileName(QStringLiteral("a/b/../..")), QStringLiteral("anexo"));
}

void TstSolicitacaoAnexos::pastaPrivadaRemovidaNoLibExit()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas;
    TF_SolicitacaoAnexos painel;
    a.contratoAnexadoEVisto(painel, &escolhas);
    QCOMPARE(a.abertos.size(), 1);
    const QString copia = a.abertos.first().toLocalFile();
    // The folders are nested three deep: one for the user inside the temporary folder, one for the
    // session in it, and one per attachment in that. Walking up from the copy gives each of them.
    const QString subpasta = QFileInfo(copia).absolutePath();
    const QString sessao = attachments::sessionFolder();
    const QString usuario = QFileInfo(sessao).absolutePath();
    for (const QString &pasta : {usuario, sessao, subpasta})
        QVERIFY2(somenteDono(pasta), qPrintable(pasta));
    QVERIFY(somenteDono(copia));
    QVERIFY(usuario.startsWith(QDir::tempPath()));

    // Another user's folder mode is narrowed again before it is used.
    QFile::setPermissions(usuario, QFileInfo(usuario).permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The second view reuses the session, and must put the widened folder right before it writes
    // into it.
    ui::clickButton(painel.B_VisualizaAnexo);
    QVERIFY(somenteDono(usuario));

    // Exit removes the copy and the session folder with it. An empty sessionFolder() afterwards
    // means that no session is open, and other tests read it that way as well.
    module::libExit();
    QVERIFY(!QFileInfo::exists(copia));
    QVERIFY(!QFileInfo::exists(sessao));
    QVERIFY(attachments::sessionFolder().isEmpty());
}

void TstSolicitacaoAnexos::pastaDoUsuarioTomadaPorOutro_data()
{
    // The text picks the branch of the test that plants something under the user folder's name.
    QTest::addColumn<QString>("plantado");
    QTest::newRow("link para uma pasta de outro") << QStringLiteral("link");
    QTest::newRow("link pendente") << QStringLiteral("link pendente");
    QTest::newRow("arquivo") << QStringLiteral("arquivo");
    QTest::newRow("pasta de outro usuário") << QStringLiteral("pasta de outro");
}

// Another local user took the name of the user's folder before the first view: the attachment is
// still shown, from a fresh private folder, and what they planted is neither used nor removed.
void TstSolicitacaoAnexos::pastaDoUsuarioTomadaPorOutro()
{
#ifndef Q_OS_UNIX
    QSKIP("links and owners as on Unix");
#else
    QFETCH(QString, plantado);
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas;
    TF_SolicitacaoAnexos painel;
    // The name the folder takes, found by a view of our own, then given up.
    a.contratoAnexadoEVisto(painel, &escolhas);
    // Read before the copies are removed, because afterwards sessionFolder() is empty and the name
    // could no longer be worked out.
    const QString usuario = QFileInfo(attachments::sessionFolder()).absolutePath();
    attachments::removeViewCopies();
    // The user's folder must be gone as well, or there would be no free name to plant something
    // under.
    QVERIFY(!QFileInfo::exists(usuario));

    QTemporaryDir outro;
    // 0x7777 gives read, write and execute to everyone. If the program followed the planted link,
    // its write would succeed and leave a file here, and the check for an empty folder below would
    // catch it.
    QFile::setPermissions(outro.path(), QFileDevice::Permissions(0x7777));
    // Removes what was planted on each way out, skips and failures included, so that the next row
    // finds the name free.
    const auto remove = qScopeGuard([&] {
        // A link is tested for first and removed as a link, which leaves its target alone. A
        // dangling link has no target, so asking whether it exists would miss it.
        if (QFileInfo(usuario).isSymLink() || QFileInfo(usuario).isFile())
            QFile::remove(usuario);
        else
            QDir(usuario).removeRecursively();
    });
    // The four cases are a link to an existing folder, a link whose target does not exist yet, an
    // ordinary file, and a real folder owned by someone else. The file case needs no write:
    // opening it for writing creates it.
    if (plantado == QLatin1String("link"))
        QVERIFY(QFile::link(outro.path(), usuario));
    else if (plantado == QLatin1String("link pendente"))
        QVERIFY(QFile::link(outro.filePath(QStringLiteral("ainda-nao")), usuario));
    else if (plantado == QLatin1String("arquivo"))
        QVERIFY(QFile(usuario).open(QIODevice::WriteOnly));
    else {
        // Only root may give a folder away, so an ordinary run skips this row and still covers the
        // other three.
        if (::getuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(QDir().mkdir(usuario) && ::chown(QFile::encodeName(usuario).constData(), 65534, 65534) == 0);
    }

    // Forgets the view made to learn the folder's name, so that the count below is that of the new
    // view alone.
    a.abertos.clear();
    ui::clickButton(painel.B_VisualizaAnexo);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
    QCOMPARE(a.abertos.size(), 1);
    const QString copia = a.abertos.first().toLocalFile();
    const QString sessao = attachments::sessionFolder();
    QVERIFY(!QFileInfo(sessao).isSymLink());
    // The session folder now sits directly in the temporary folder and not inside the user's
    // folder, whose name is taken.
    QCOMPARE(QFileInfo(sessao).absolutePath(), QDir::tempPath());
    QVERIFY(copia.startsWith(sessao + QLatin1Char('/')));
    QVERIFY2(somenteDono(sessao), qPrintable(sessao));
    // Private permission bits say little if another user owns the folder, so the owner is checked
    // too.
    QCOMPARE(QFileInfo(sessao).ownerId(), ::getuid());
    QFile f(copia);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("contrato"));
    QVERIFY(QDir(outro.path()).isEmpty());

    module::libExit();
    QVERIFY(!QFileInfo::exists(sessao));
    // The link is asked about first because exists() follows links and would answer false for the
    // dangling one even though it is still there.
    QVERIFY(QFileInfo(usuario).isSymLink() || QFileInfo::exists(usuario));
#endif
}

void TstSolicitacaoAnexos::enviaFornecedorGravadoNaHora()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas;
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    a.anexa(painel, &escolhas, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});

    painel.cxGrid5->setFocus();
    // Both flags start as 1. One click turns the first to 0, and the database is read next without
    // leaving the row or closing the panel.
    clicaCelula(*painel.cxGrid5, 0, QStringLiteral("ENVIAR_FORNECEDOR"));
    QCOMPARE(a.coluna("ENVIAR_FORNECEDOR", QStringLiteral("a.txt")).toInt(), 0);
    QCOMPARE(a.coluna("ENVIAR_FORNECEDOR", QStringLiteral("b.txt")).toInt(), 1);
    // Nothing is left waiting: the row is out of edit and the cache holds no change, so closing
    // afterwards has nothing more to write.
    QCOMPARE(painel.Q_Anexos->state(), dbe::DataSetState::Browse);
    QVERIFY(!painel.Q_Anexos->updatesPending());
    // Space on the focused flag ticks it again.
    QTest::keyClick(painel.cxGrid5, Qt::Key_Space);
    QCOMPARE(a.coluna("ENVIAR_FORNECEDOR", QStringLiteral("a.txt")).toInt(), 1);
    // The raw role gives the stored value and not what the cell displays, so grid and database are
    // both seen to hold 1.
    QCOMPARE(painel.cxGrid5->model()->index(0, painel.cxGrid5->columnOf(QStringLiteral("ENVIAR_FORNECEDOR")))
                 .data(ui::DataSetModel::RawValueRole)
                 .toInt(),
             1);
}

void TstSolicitacaoAnexos::descricaoGravadaAoSairDaLinha()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas;
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    a.anexa(painel, &escolhas, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});

    painel.cxGrid5->setFocus();
    clicaCelula(*painel.cxGrid5, 0, QStringLiteral("OBSERVACAO"));
    digita(QStringLiteral("Cotação"));
    // Checked after the first word, so a first character that failed to open the cell editor is
    // caught before the rest is typed.
    QVERIFY(painel.descricaoEmEdicao());
    digita(QStringLiteral(" do fornecedor"));
    // The key is sent to the cell editor and not to the grid, as the editor has the focus while a
    // description is being typed.
    QTest::keyClick(painel.descricaoEmEdicao(), Qt::Key_Return);
    // Enter closed the cell and went to the next one; the row is not yet left.
    QVERIFY(!painel.descricaoEmEdicao());
    QCOMPARE(painel.cxGrid5->focusedFieldName(), QStringLiteral("NOME_ARQUIVO"));
    QVERIFY(a.coluna("OBSERVACAO", QStringLiteral("a.txt")).isNull());
    QTest::keyClick(painel.cxGrid5, Qt::Key_Down);
    QCOMPARE(a.coluna("OBSERVACAO", QStringLiteral("a.txt")).toString(), QStringLiteral("Cotação do fornecedor"));
    // The neighbouring row is still without a description, so the text went to the row that was
    // being left.
    QVERIFY(a.coluna("OBSERVACAO", QStringLiteral("b.txt")).isNull());

    // Esc drops what was typed in the cell.
    QTest::keyClick(painel.cxGrid5, Qt::Key_Up);
    painel.cxGrid5->setFocusedColumn(painel.cxGrid5->columnOf(QStringLiteral("OBSERVACAO")));
    QTest::keyClick(painel.cxGrid5, Qt::Key_F2);
    QVERIFY(painel.descricaoEmEdicao());
    QCOMPARE(painel.descricaoEmEdicao()->toPlainText(), QStringLiteral("Cotação do fornecedor"));
    digita(QStringLiteral(" XYZ"));
    QTest::keyClick(painel.descricaoEmEdicao(), Qt::Key_Escape);
    QTest::keyClick(painel.cxGrid5, Qt::Key_Down);
    // Leaving the row would write whatever it holds, so the unchanged text shows that Esc kept "
    // XYZ" out of the row and not merely off the screen.
    QCOMPARE(a.coluna("OBSERVACAO", QStringLiteral("a.txt")).toString(), QStringLiteral("Cotação do fornecedor"));

    // Tab hands the text over too and moves to the next cell.
    painel.cxGrid5->setFocusedColumn(painel.cxGrid5->columnOf(QStringLiteral("OBSERVACAO")));
    digita(QStringLiteral("Nota"));
    QTest::keyClick(painel.descricaoEmEdicao(), Qt::Key_Tab);
    QVERIFY(!painel.descricaoEmEdicao());
    QCOMPARE(painel.cxGrid5->focusedFieldName(), QStringLiteral("NOME_ARQUIVO"));
    // The text is in the row but not yet in the database. PostaAnexos then writes it without the
    // row being left, the same call the editor makes when it closes.
    QCOMPARE(painel.Q_Anexos->fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("Nota"));
    painel.PostaAnexos();
    QCOMPARE(a.coluna("OBSERVACAO", QStringLiteral("b.txt")).toString(), QStringLiteral("Nota"));

    // A description typed before another file is added (here the dialog is cancelled, and the
    // list is read again) is written first.
    painel.cxGrid5->setFocusedColumn(painel.cxGrid5->columnOf(QStringLiteral("OBSERVACAO")));
    QTest::keyClick(painel.cxGrid5, Qt::Key_F2);
    // F2 opens the cell with its present text and the typing continues at the end, so "Nota"
    // becomes "Nota final".
    digita(QStringLiteral(" final"));
    QTest::keyClick(painel.descricaoEmEdicao(), Qt::Key_Return);
    // Both queued files have been used up by now, so the dialog answers as if cancelled.
    ui::clickButton(painel.B_AdicionaAnexo);
    QCOMPARE(a.coluna("OBSERVACAO", QStringLiteral("b.txt")).toString(), QStringLiteral("Nota final"));

    // The column holds 400 characters: typing goes no further.
    painel.cxGrid5->setFocusedColumn(painel.cxGrid5->columnOf(QStringLiteral("OBSERVACAO")));
    QTest::keyClick(painel.cxGrid5, Qt::Key_F2);
    digita(QString(450, QLatin1Char('x')));
    // "Nota final" takes up 10 characters, so 390 of the 450 typed are accepted and the last 60
    // are dropped.
    QCOMPARE(painel.descricaoEmEdicao()->toPlainText().size(), 400);
    // Up inside the cell editor hands the text over and leaves the row in one step, so the text
    // must be in the database right after it.
    QTest::keyClick(painel.descricaoEmEdicao(), Qt::Key_Up);
    QCOMPARE(a.coluna("OBSERVACAO", QStringLiteral("b.txt")).toString(),
             QStringLiteral("Nota final") + QString(390, QLatin1Char('x')));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstSolicitacaoAnexos::descricaoGravadaAoFecharOEditor()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, "
                             "ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO, ENVIAR_FORNECEDOR) "
                             "VALUES (5, ?1, 1, 'desenho.dwg', X'00', 1)"),
              {Ano});
    TelaSolicitacao tela;
    // The editor opens on the current row, and request 1 is the one that owns the drawing inserted
    // above.
    a.solicitacoes.first();
    ui::runInModal(tela, [&] { tela.AlteraRegistro(a.solicitacoes); }, [&] {
        ui::DataGrid *grade = tela.Anexos->cxGrid5;
        grade->setFocus();
        clicaCelula(*grade, 0, QStringLiteral("OBSERVACAO"));
        digita(QStringLiteral("Planta baixa"));
        // Still typing when the user closes the editor.
        QTest::keyClick(tela.Anexos->descricaoEmEdicao(), Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(a.coluna("OBSERVACAO", QStringLiteral("desenho.dwg")).isNull());
        // Esc discarded the first text, so it is typed again, and this time the cell is still open
        // when the button is clicked.
        digita(QStringLiteral("Planta baixa"));
        ui::clickButton(tela.B_Sair);
    });
    QCOMPARE(a.coluna("OBSERVACAO", QStringLiteral("desenho.dwg")).toString(), QStringLiteral("Planta baixa"));
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstSolicitacaoAnexos::excluirPerguntaEApaga()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas;
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    // Empty list: nothing asked (a box would fail the test), nothing happens.
    ui::clickButton(painel.B_ExcluiAnexo);
    QCOMPARE(mensagens.shown().size(), 0);

    a.anexa(painel, &escolhas, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // After two additions the current row is the last one, b.txt, so the row to delete has to be
    // chosen by a click.
    clicaCelula(*painel.cxGrid5, 0, QStringLiteral("NOME_ARQUIVO"));
    // The first answer is No, which must leave both files. The same click answered Yes then
    // removes just the chosen one.
    mensagens.expect(ui::MessageType::Confirmation, PerguntaExcluirArquivo, ui::MessageButton::No);
    ui::clickButton(painel.B_ExcluiAnexo);
    QCOMPARE(a.anexos(1), 2);
    mensagens.expect(ui::MessageType::Confirmation, PerguntaExcluirArquivo, ui::MessageButton::Yes);
    ui::clickButton(painel.B_ExcluiAnexo);
    QCOMPARE(a.anexos(1), 1);
    QVERIFY(a.coluna("ID_SOLICITACAO_COMPRA_ANEXOS", QStringLiteral("a.txt")).isNull());
    QCOMPARE(painel.Q_Anexos->recordCount(), 1);
    // The delete has already reached the database and does not wait in the cache for a later save.
    QVERIFY(!painel.Q_Anexos->updatesPending());
    QVERIFY(mensagens.allConsumed());
}

void TstSolicitacaoAnexos::dialogoCanceladoNaListaVaziaNaoCriaLinha()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    TelaSolicitacao tela;
    tela.Anexos->OD_Anexos = [](QWidget *) { return QString(); };
    a.solicitacoes.first();
    ui::runInModal(tela, [&] { tela.AlteraRegistro(a.solicitacoes); }, [&] {
        ui::clickButton(tela.Anexos->B_AdicionaAnexo);
        // Browse, and not insert: no row was begun for a file that was never chosen.
        QCOMPARE(tela.Anexos->Q_Anexos->state(), dbe::DataSetState::Browse);
        QVERIFY(tela.Anexos->Q_Anexos->isEmpty());
        // Closing also posts the attachment list, so this would store a blank row if one had been
        // started.
        ui::clickButton(tela.B_Sair);
    });
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(TabelaAnexos)).toInt(), 0);
    QVERIFY2(a.erros.isEmpty(), qPrintable(a.erros.join('\n')));
}

void TstSolicitacaoAnexos::limiteDeTamanho_data()
{
    QTest::addColumn<QByteArray>("configuracao");
    QTest::addColumn<qint64>("tamanho");
    QTest::addColumn<QString>("recusa");   // the message, empty when stored
    // The limit itself is allowed: 1048576 bytes pass with a limit of 1 MB, and the next row goes
    // one byte over.
    QTest::newRow("no limite de 1 MB") << QByteArray("1") << Megabyte << QString();
    // The size is shown with one decimal, so 1048577 bytes read as 1.0 MB, the same figure as the
    // limit that refuses them.
    QTest::newRow("um byte acima de 1 MB")
        << QByteArray("1") << Megabyte + 1
        << QStringLiteral("O arquivo \"arquivo.bin\" tem 1.0 MB e não pode ser anexado: o limite é de 1 MB.");
    // Blanks around the number do not make the setting invalid: " 2 " is a limit of 2 MB.
    QTest::newRow("3 MB com limite de 2")
        << QByteArray(" 2 ") << 3 * Megabyte
        << QStringLiteral("O arquivo \"arquivo.bin\" tem 3.0 MB e não pode ser anexado: o limite é de 2 MB.");
    // A 3 MB file being stored shows that the bad setting did not lower the limit. That a file of
    // exactly 50 MB still fits is covered by arquivosIdaEVolta.
    QTest::newRow("configuração inválida vale 50 MB") << QByteArray("muito") << 3 * Megabyte << QString();
    QTest::newRow("zero vale 50 MB") << QByteArray("0") << 3 * Megabyte << QString();
    QTest::newRow("negativo vale 50 MB") << QByteArray("-2") << 3 * Megabyte << QString();
    // 2^43 MB is 2^63 bytes: multiplied out it would wrap to a negative limit refusing every file.
    QTest::newRow("enorme vale 50 MB") << QByteArray("8796093022208") << 3 * Megabyte << QString();
}

void TstSolicitacaoAnexos::limiteDeTamanho()
{
    QFETCH(QByteArray, configuracao);
    QFETCH(qint64, tamanho);
    QFETCH(QString, recusa);
    // Set before the panel is created and cleared by init ahead of the next row.
    qputenv("ERP_ATTACHMENT_MAX_MB", configuracao);
    Ambiente a;
    ui::ScriptedMessages mensagens;
    if (!recusa.isEmpty())
        mensagens.expect(ui::MessageType::Warning, recusa);
    QStringList escolhas{a.arquivo(QStringLiteral("arquivo.bin"), QByteArray(tamanho, 'x'))};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    QCOMPARE(a.anexos(1), recusa.isEmpty() ? 1 : 0);
    QVERIFY(mensagens.allConsumed());
}

void TstSolicitacaoAnexos::tipoExecutavelPergunta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<bool>("resposta");
    QTest::newRow("exe, não") << QStringLiteral("instalador.exe") << QByteArray("MZ\x90") << true << false;
    QTest::newRow("exe, sim") << QStringLiteral("instalador.EXE") << QByteArray("MZ\x90") << true << true;
    QTest::newRow("script") << QStringLiteral("ajusta.sh") << QByteArray("echo") << true << false;
    // The name looks harmless, but the content begins like an ELF program, so the question must
    // depend on the content as well. The literal is split because the E after \x7f would otherwise
    // be read as another hexadecimal digit.
    QTest::newRow("programa com nome de texto") << QStringLiteral("leia.txt") << QByteArray("\x7f" "ELF\x02") << true << false;
    QTest::newRow("pdf") << QStringLiteral("proposta.pdf") << QByteArray("%PDF") << false << false;
    // Types that run code though they are not programs; the case of the extension does not matter.
    const struct { const char *linha, *nome; } outros[] = {
        {"chm", "ajuda.chm"}, {"msc", "console.MSC"}, {"scf", "explorer.scf"}, {"html", "pagina.html"},
        {"htm", "pagina.HTM"}, {"svg", "logo.svg"}, {"xlsm", "planilha.xlsm"}, {"docm", "carta.DocM"},
        {"iso", "disco.iso"}, {"lnk", "atalho.lnk"}, {"jar", "programa.JAR"},
    };
    // These rows carry the same plain content, so it is the extension alone that raises the
    // question. Each one is answered No.
    for (const auto &o : outros)
        QTest::newRow(o.linha) << QString::fromLatin1(o.nome) << QByteArray("dados") << true << false;
    QTest::newRow("xlsx sem macros") << QStringLiteral("planilha.xlsx") << QByteArray("PK\x03\x04") << false << false;
}

void TstSolicitacaoAnexos::tipoExecutavelPergunta()
{
    QFETCH(QString, nome);
    QFETCH(QByteArray, conteudo);
    QFETCH(bool, pergunta);
    QFETCH(bool, resposta);
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas{a.arquivo(nome, conteudo)};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    // The answer is queued after the file has been added, since adding must ask nothing even for
    // an executable type.
    if (pergunta)
        mensagens.expect(ui::MessageType::Confirmation, perguntaExecutavel(nome),
                         resposta ? ui::MessageButton::Yes : ui::MessageButton::No);
    ui::clickButton(painel.B_VisualizaAnexo);
    // The file opens when no question is due or when the answer is Yes. instalador.exe with No
    // gives 0 opened files, instalador.EXE with Yes gives 1, and the PDF gives 1 without a
    // question.
    const bool abre = !pergunta || resposta;
    QCOMPARE(a.abertos.size(), abre ? 1 : 0);
    // Declined: no copy written either.
    if (!abre)
        QVERIFY(attachments::sessionFolder().isEmpty() || QDir(attachments::sessionFolder()).isEmpty());
    QVERIFY(mensagens.allConsumed());
}

void TstSolicitacaoAnexos::nomeSemControlesDeDirecao_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<bool>("executavel");
    // The control character reverses the display of what follows, so "fdp.exe" reads as "exe.pdf"
    // and the whole name looks like "faturaexe.pdf". Once it is removed, the real ending shows.
    QTest::newRow("exe que se lê pdf") << QStringLiteral("fatura\u202Efdp.exe") << QStringLiteral("faturafdp.exe") << true;
    // Runs through the remaining controls: isolates, embeddings, an override and direction marks.
    // Just the letters and the extension may be left.
    QTest::newRow("isolados e marcas")
        << QStringLiteral("\u2066nota\u2069\u2067x\u2068y\u200E\u200F\u061C\u202A\u202B\u202C\u202D.txt")
        << QStringLiteral("notaxy.txt") << false;
    // Accented letters are outside ASCII too, and removing the controls must not take them away.
    QTest::newRow("acentos ficam") << QStringLiteral("Cotação\u202E.pdf") << QStringLiteral("Cotação.pdf") << false;
}

// Added, shown in the list, then viewed: the name stored, shown, asked about and written has no
// direction controls.
void TstSolicitacaoAnexos::nomeSemControlesDeDirecao()
{
    QFETCH(QString, nome);
    QFETCH(QString, mostrado);
    QFETCH(bool, executavel);
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas{a.arquivo(nome, "dados")};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    QCOMPARE(a.anexos(1), 1);
    // The row is looked up by the cleaned name, so it is found at all only if the name was cleaned
    // before it was stored.
    QCOMPARE(a.coluna("NOME_ARQUIVO", mostrado).toString(), mostrado);
    QCOMPARE(painel.cxGrid5->model()->index(0, painel.cxGrid5->columnOf(QStringLiteral("NOME_ARQUIVO"))).data().toString(),
             mostrado);
    // Used for both halves of the test. Its checks return from this function alone, so the test
    // has to ask afterwards whether one of them failed.
    const auto visualiza = [&] {
        if (executavel)
            mensagens.expect(ui::MessageType::Confirmation, perguntaExecutavel(mostrado), ui::MessageButton::Yes);
        // Views add up over the two calls, so the count must grow by one and the last address is
        // the one to look at.
        const qsizetype antes = a.abertos.size();
        ui::clickButton(painel.B_VisualizaAnexo);
        QCOMPARE(a.abertos.size(), antes + 1);
        QCOMPARE(QFileInfo(a.abertos.last().toLocalFile()).fileName(), mostrado);
        QVERIFY(mensagens.allConsumed());
    };
    visualiza();
    if (QTest::currentTestFailed())
        return;

    // Stored so by another program: written and asked about without them too.
    a.db.exec(QStringLiteral("UPDATE DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS SET NOME_ARQUIVO = ?1"), {nome});
    // The update went past the panel, so the list is read again before the view.
    painel.LeAnexos(Ano, 1);
    visualiza();
}

void TstSolicitacaoAnexos::arquivoIlegivel_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("motivo");
    // Opens, then fails to read (as a file on a failing disk does).
    QFile memoria(QStringLiteral("/proc/self/mem"));
    QString erro;
    // Where this path cannot be opened, erro stays empty and the row is left out, so the test does
    // not fail for lack of it.
    if (memoria.open(QIODevice::ReadOnly)) {
        memoria.read(1);
        // The wording depends on the system, so the reason expected in the message is taken from a
        // real failing read and not written down here.
        erro = memoria.errorString();
    }
    if (!erro.isEmpty())
        QTest::newRow("leitura falha") << QStringLiteral("/proc/self/mem") << erro;
    // A folder exists but cannot be read as a file, and it gets a reason of its own.
    QTest::newRow("pasta") << QDir::tempPath() << QStringLiteral("não é um arquivo");
}

void TstSolicitacaoAnexos::arquivoIlegivel()
{
    QFETCH(QString, caminho);
    QFETCH(QString, motivo);
    Ambiente a;
    ui::ScriptedMessages mensagens;
    // The message names the path and the reason and says that nothing was attached, which the
    // count below confirms.
    mensagens.expect(ui::MessageType::Error,
                     QStringLiteral("Não foi possível ler o arquivo \"%1\": %2. Nada foi anexado.").arg(caminho, motivo));
    QStringList escolhas{caminho};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(TabelaAnexos)).toInt(), 0);
    QVERIFY(mensagens.allConsumed());
}

void TstSolicitacaoAnexos::excluirSolicitacaoExcluiAnexos()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    // Attachments 1 and 2 belong to request 1 and attachment 3 to request 2, so a delete that
    // reached too far would show in the other request's count.
    for (const auto &[id, numero] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 2}})
        a.db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA_ANEXOS (ID_SOLICITACAO_COMPRA_ANEXOS, "
                                 "ANO_SOLICITACAO, NUMERO_SOLICITACAO, NOME_ARQUIVO, ANEXO) VALUES (?1, ?2, ?3, 'f', X'01')"),
                  {id, Ano, numero});

    // Inside a transaction the caller rolls back, nothing is deleted: it commits nothing itself.
    {
        // The count is 0 inside the transaction and 2 again after the rollback. Had ExcluiAnexos
        // committed, the rollback could not have brought the two rows back.
        dbe::Transaction t(*a.solicitacoes.database());
        TF_SolicitacaoAnexos::ExcluiAnexos(Ano, 1);
        QCOMPARE(a.anexos(1), 0);
        t.rollback();
    }
    QCOMPARE(a.anexos(1), 2);

    // A delete the database refuses takes no attachment with it.
    a.db.exec(QStringLiteral("CREATE TRIGGER TESTE_TRAVADA BEFORE DELETE ON DURVO_MAT__SOLICITACAO_COMPRA "
                             "WHEN OLD.NUMERO_SOLICITACAO = 2 BEGIN SELECT RAISE(ABORT, 'solicitação travada'); END"));
    TelaSolicitacao tela;
    // Request 2 is the last row and the one the trigger guards.
    a.solicitacoes.last();
    mensagens.expect(PerguntaExcluirRegistro, ui::MessageButton::Yes);
    // The user agrees, the database refuses, and the error leaves ExcluiRegistro as an exception.
    // The same form is used again below, so nothing of this attempt may linger in it.
    QVERIFY_THROWS_EXCEPTION(dbe::Error, tela.ExcluiRegistro(a.solicitacoes));
    QCOMPARE(a.anexos(2), 1);

    a.solicitacoes.first();
    mensagens.expect(PerguntaExcluirRegistro, ui::MessageButton::Yes);
    QVERIFY(tela.ExcluiRegistro(a.solicitacoes));
    QCOMPARE(a.anexos(1), 0);
    // Request 2 keeps its attachment although the same form has just deleted another request.
    QCOMPARE(a.anexos(2), 1);
    QCOMPARE(a.db.value(QStringLiteral("SELECT COUNT(*) FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = 1")).toInt(), 0);
}

void TstSolicitacaoAnexos::nomesAcessiveis()
{
    Ambiente a;
    ui::ScriptedMessages mensagens;
    QStringList escolhas{a.arquivo(QStringLiteral("a.txt"), "a")};
    TF_SolicitacaoAnexos painel;
    a.prepara(painel, 1, &escolhas);
    ui::clickButton(painel.B_AdicionaAnexo);
    const std::pair<ui::SpeedButton *, QString> botoes[] = {{painel.B_AdicionaAnexo, QStringLiteral("Adiciona Anexo")},
                                                           {painel.B_ExcluiAnexo, QStringLiteral("Exclui Anexo")},
                                                           {painel.B_VisualizaAnexo, QStringLiteral("Visualizar Anexo")}};
    // The buttons are told apart by their hint, so a screen reader must be given the same words.
    for (const auto &[botao, dica] : botoes) {
        QCOMPARE(botao->toolTip(), dica);
        QCOMPARE(accessibleName(botao), dica);
    }
    QCOMPARE(accessibleName(painel.cxGrid5), QStringLiteral("Anexos"));
    const QStringList legendas{QStringLiteral("Descrição"), QStringLiteral("Nome Arquivo"), QStringLiteral("Envia p/ Fornecedor"),
                               QStringLiteral("Usuário"), QStringLiteral("Data")};
    // The headers are compared by position, so this also pins the order of the five columns.
    for (int i = 0; i < legendas.size(); ++i)
        QCOMPARE(painel.cxGrid5->model()->headerData(i, Qt::Horizontal).toString(), legendas.at(i));
    painel.cxGrid5->setFocus();
    clicaCelula(*painel.cxGrid5, 0, QStringLiteral("OBSERVACAO"));
    QTest::keyClick(painel.cxGrid5, Qt::Key_F2);
    QVERIFY(painel.descricaoEmEdicao());
    // The cell editor is a widget of its own and must carry the column's caption, or a screen
    // reader would announce a nameless text field.
    QCOMPARE(accessibleName(painel.descricaoEmEdicao()), QStringLiteral("Descrição"));
}

// On the photo's row, the user adds a file and types at once: the description goes to the file
// just added, which is the row in edit; the photo keeps its own.
void TstSolicitacaoAnexos::noEditorAdicionarEDescrever()
{
    Demo d;
    ui::ScriptedMessages nenhuma;
    const QString path = d.arquivo(QStringLiteral("cotacao.pdf"), QByteArrayLiteral("%PDF-1.4 cotacao"));
    editorpelalista::altera(*d.lista, d.comAnexos, [&](Editor &e) {
        TF_SolicitacaoAnexos &painel = abaAnexos(e);
        QCOMPARE(painel.Q_Anexos->recordCount(), 2);
        painel.cxGrid5->setFocus();
        clicaCelula(*painel.cxGrid5, 1, QStringLiteral("NOME_ARQUIVO"));
        QCOMPARE(painel.Q_Anexos->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("foto_capacete.bmp"));

        painel.OD_Anexos = [&](QWidget *) { return path; };
        ui::clickButton(painel.B_AdicionaAnexo);
        QCOMPARE(painel.Q_Anexos->recordCount(), 3);
        QCOMPARE(painel.Q_Anexos->state(), dbe::DataSetState::Edit);
        QCOMPARE(painel.Q_Anexos->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("cotacao.pdf"));
        // Grid rows count from 0, so the new third file is row 2. Checking grid and dataset
        // together shows that both have left the photo.
        QCOMPARE(painel.cxGrid5->currentRow(), 2);
        // Typed without a click first: a grid still standing on the photo would send this text to
        // the wrong file.
        digita(QStringLiteral("Cotação do fornecedor"));
        QTest::keyClick(painel.descricaoEmEdicao(), Qt::Key_Return);
        // Leaving the row writes it.
        QTest::keyClick(painel.cxGrid5, Qt::Key_Up);
    });
    QCOMPARE(d.observacao(QStringLiteral("cotacao.pdf")).toString(), QStringLiteral("Cotação do fornecedor"));
    QCOMPARE(d.observacao(QStringLiteral("foto_capacete.bmp")).toString(), QStringLiteral("FOTO DO MODELO ATUAL"));
    QCOMPARE(d.observacao(QStringLiteral("especificacao_capacete.txt")).toString(), QStringLiteral("ESPECIFICAÇÃO TÉCNICA"));
    QVERIFY2(d.erros.isEmpty(), qPrintable(d.erros.join('\n')));
}

// A quantity the save refuses: adding a file shows the refusal and stores nothing, and the file
// dialog never opens; the request keeps what is stored.
void TstSolicitacaoAnexos::noEditorSolicitacaoQueNaoGrava()
{
    Demo d;
    ui::ScriptedMessages mensagens;
    // Read before the editor opens, to be compared with the stored value after it has closed.
    const QVariant antes = d.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = ?1"),
                                      {d.comAnexos});
    int dialogos = 0;
    editorpelalista::altera(*d.lista, d.comAnexos, [&](Editor &e) {
        // The field is left as well as typed in, so the zero is in the request before the tab is
        // used.
        testsupport::typeAndLeave(e.DBEdit3, QStringLiteral("0"));
        TF_SolicitacaoAnexos &painel = abaAnexos(e);
        painel.OD_Anexos = [&](QWidget *) {
            ++dialogos;
            return d.arquivo(QStringLiteral("x.txt"), "x");
        };
        mensagens.expect(QStringLiteral("A quantidade deve ser maior ZERO !"));
        ui::clickButton(painel.B_AdicionaAnexo);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
        // The refusal must leave the editor open, so that the user can correct the quantity.
        QVERIFY(e.isVisible());
        QCOMPARE(painel.Q_Anexos->recordCount(), 2);
    });
    QCOMPARE(dialogos, 0);
    QCOMPARE(d.anexos(), 2);
    QCOMPARE(d.db.value(QStringLiteral("SELECT QUANTIDADE FROM DURVO_MAT__SOLICITACAO_COMPRA WHERE NUMERO_SOLICITACAO = ?1"),
                        {d.comAnexos}),
             antes);
}

// "Visualiza Anexo" on a file no program of the computer opens: the user is told so, with the
// place of the copy, which is written whole.
void TstSolicitacaoAnexos::noEditorArquivoQueNenhumProgramaAbre()
{
    Demo d;
    ui::ScriptedMessages mensagens;
    // Declared outside the function because the copy is checked after the editor has closed.
    QString copia;
    editorpelalista::altera(*d.lista, d.comAnexos, [&](Editor &e) {
        TF_SolicitacaoAnexos &painel = abaAnexos(e);
        painel.cxGrid5->setFocus();
        clicaCelula(*painel.cxGrid5, 0, QStringLiteral("NOME_ARQUIVO"));
        // The path of the copy is known only when the panel asks for it to be opened, so the
        // warning that contains it is queued here, just before answering false brings it up.
        painel.AbreArquivo = [&](const QUrl &url) {
            copia = url.toLocalFile();
            mensagens.expect(ui::MessageType::Warning,
                             QStringLiteral("Não foi possível abrir o arquivo \"especificacao_capacete.txt\": nenhum programa "
                                            "deste computador o abriu.\n\nA cópia do anexo está em:\n")
                                 + QDir::toNativeSeparators(copia));
            return false;
        };
        ui::clickButton(painel.B_VisualizaAnexo);
        QVERIFY2(mensagens.allConsumed(), qPrintable(mensagens.pending().join('\n')));
    });
    // Still empty if the panel never tried to open the file, in which case the check of the copy
    // below would mean nothing.
    QVERIFY(!copia.isEmpty());
    QFile f(copia);
    // The editor is closed but the Demo object still exists, so its destructor has not yet removed
    // the copy.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("Capacete de segurança"));
    QVERIFY2(d.erros.isEmpty(), qPrintable(d.erros.join('\n')));
}

// Supplies a main() that creates the QApplication and runs the slots. The include after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstSolicitacaoAnexos)
#include "tst_solicitacao_anexos.moc"
