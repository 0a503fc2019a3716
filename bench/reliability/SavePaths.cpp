#include "bench/reliability/SavePaths.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "bench/reliability/Scene.h"
#include "engine/Query.h"
#include "purchase/SolicitacaoAnexos.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLote.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "tests/support/ModalDriver.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"

namespace reliability {

namespace {

using Lista = TF_SolicitacaoCompraLote;
using EditorLote = TF_SolicitacaoCompraLoteDetalhe;
using EditorSolicitacao = TF_Detalhe_Solicitacao_Compra_Usuario;

// Demo rows the paths work on (docs/demo.md).
constexpr double LoteAberto = 1;         // open, three requests awaiting approval
constexpr double LoteReabrivel = 11;     // closed, its request awaiting approval
constexpr int MaterialAvulsa = 1004;     // a single request awaiting approval
constexpr int MaterialComAnexos = 1010;  // a single request with two attachments

const QString QuantidadeDigitada = QStringLiteral("7");
const QString ObservacaoDigitada = QStringLiteral("TROCAR NA PARADA DE SÁBADO");
const QString DescricaoDigitada = QStringLiteral("LOTE REVISADO");
constexpr int TextoColado = 100;         // longer texts are pasted, not typed key by key

bool editando(const dbe::Query *q)
{
    return q && (q->state() == dbe::DataSetState::Edit || q->state() == dbe::DataSetState::Insert);
}

QString campo(dbe::Query *q, const char *nome)
{
    return q ? q->fieldByName(QLatin1String(nome)).asString() : QString();
}

void digita(QWidget *edit, const QString &texto)
{
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // A long text is pasted, as a user brings one.
    if (texto.size() > TextoColado) {
        QGuiApplication::clipboard()->setText(texto);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Tab);
        return;
    }
    // Each character as the keyboard sends it: printable ASCII by its key, anything else (accents,
    // other scripts, emoji as one key, control characters) as the text of a key event.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const char16_t u = texto.at(i).unicode();
        if (n == 1 && u >= u' ' && u < 0x7f)
            QTest::keyClick(edit, char(u));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, texto.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
    QTest::keyClick(edit, Qt::Key_Tab);
}

// The list with every situation listed, its current row on the given request or batch.
std::unique_ptr<Lista> abreLista()
{
    auto lista = std::make_unique<Lista>();
    testsupport::showActive(lista.get());
    for (QCheckBox *box : {lista->chkNaoAprovadas, lista->chkCompradas, lista->chkIncompletas})
        box->click();
    return lista;
}

double idDaSolicitacao(Scene &scene, int material)
{
    return scene.value(QStringLiteral("SELECT ID_SOLICITACAO_COMPRA FROM DURVO_MAT__SOLICITACAO_COMPRA"
                                      " WHERE CODIGO_MATERIAL = ?1 AND ID_SOLICITACAO_LOTE IS NULL ORDER BY DATA DESC LIMIT 1"),
                       {material})
        .toDouble();
}

// Runs acao inside the modal window of type W that opens next; whatever acao left, the window
// is closed without saving.
template<typename W>
void naJanela(const std::function<void(W &)> &acao)
{
    ui::whenModalOpens([acao](QWidget *janela) {
        auto *w = qobject_cast<W *>(janela);
        if (w) {
            testsupport::showActive(w);
            acao(*w);
        }
        if (janela->isVisible()) {
            if (auto *d = qobject_cast<TF_DetailGrid5 *>(janela); d && editando(d->MainTable))
                d->MainTable->cancel();
            janela->close();
        }
    });
}

void abreSolicitacao(double id, const std::function<void(EditorSolicitacao &)> &acao)
{
    auto lista = abreLista();
    lista->MainTable->locate({QStringLiteral("ID_SOLICITACAO_COMPRA")}, {id});
    naJanela<EditorSolicitacao>(acao);
    lista->B_AlteraClick();
    ui::clearModalCallbacks();
}

void abreSolicitacaoAvulsa(Scene &scene, int material, const std::function<void(EditorSolicitacao &)> &acao)
{
    abreSolicitacao(idDaSolicitacao(scene, material), acao);
}

void abreLote(double lote, const std::function<void(EditorLote &)> &acao)
{
    auto lista = abreLista();
    lista->MainTable->locate({QStringLiteral("ID_SOLICITACAO_LOTE")}, {lote});
    naJanela<EditorLote>(acao);
    lista->B_AlteraClick();
    ui::clearModalCallbacks();
}

void naAbaAnexos(EditorSolicitacao &e)
{
    e.PageControl1->setCurrentWidget(e.Anexos);
}

int anexosListados(EditorSolicitacao &e)
{
    return e.PainelAnexos->Q_Anexos->isActive() ? e.PainelAnexos->Q_Anexos->recordCount() : -1;
}

} // namespace

void typeInto(QWidget *control, const QString &text)
{
    digita(control, text);
}

void inBatchEditor(double batch, const std::function<void(QWidget &)> &action)
{
    abreLote(batch, [&](EditorLote &e) { action(e); });
}

void inRequestEditor(Scene &scene, int material, const std::function<void(QWidget &)> &action)
{
    abreSolicitacaoAvulsa(scene, material, [&](EditorSolicitacao &e) { action(e); });
}

double singleRequest(Scene &scene, int material)
{
    return idDaSolicitacao(scene, material);
}

void inRequestEditor(double request, const std::function<void(QWidget &)> &action)
{
    abreSolicitacao(request, [&](EditorSolicitacao &e) { action(e); });
}

QList<SavePath> savePaths()
{
    QList<SavePath> paths;

    paths.append({QStringLiteral("solicitação avulsa pela lista"), [](Scene &scene, const Probe &probe) {
        abreSolicitacaoAvulsa(scene, MaterialAvulsa, [&](EditorSolicitacao &e) {
            digita(e.DBEdit3, QuantidadeDigitada);
            e.DBMemo1->setFocus();
            QTest::keyClicks(e.DBMemo1, ObservacaoDigitada);
            probe({[&] { QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier); },
                   [&] {
                       return e.isVisible() && editando(e.MainTable) && campo(e.MainTable, "QUANTIDADE") == QuantidadeDigitada
                           && campo(e.MainTable, "OBSERVACAO").endsWith(ObservacaoDigitada);
                   }});
        });
    }});

    paths.append({QStringLiteral("solicitação no lote"), [](Scene &, const Probe &probe) {
        abreLote(LoteAberto, [&](EditorLote &lote) {
            lote.Q_SolicitacaoCompra->first();
            naJanela<EditorSolicitacao>([&](EditorSolicitacao &e) {
                digita(e.DBEdit3, QuantidadeDigitada);
                probe({[&] { QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier); },
                       [&] { return e.isVisible() && editando(e.MainTable) && campo(e.MainTable, "QUANTIDADE") == QuantidadeDigitada; }});
            });
            ui::clickButton(lote.B_Modifica);
            ui::clearModalCallbacks();
        });
    }});

    paths.append({QStringLiteral("cabeçalho do lote"), [](Scene &, const Probe &probe) {
        abreLote(LoteAberto, [&](EditorLote &lote) {
            digita(lote.edtDescricao, DescricaoDigitada);
            probe({[&] { QTest::keyClick(&lote, Qt::Key_S, Qt::ControlModifier); },
                   [&] { return lote.isVisible() && editando(lote.MainTable) && campo(lote.MainTable, "DESCRICAO") == DescricaoDigitada; }});
        });
    }});

    paths.append({QStringLiteral("fechamento com relatório"), [](Scene &scene, const Probe &probe) {
        scene.messages.answer(QStringLiteral("Deseja fechar"), ui::MessageButton::Yes);
        abreLote(LoteAberto, [&](EditorLote &lote) {
            probe({[&] { ui::clickButton(lote.B_FecharReabrir); },
                   [&] { return lote.isVisible() && lote.SituacaoLote() == QLatin1String("A"); }});
        });
    }});

    paths.append({QStringLiteral("reabertura"), [](Scene &scene, const Probe &probe) {
        scene.messages.answer(QStringLiteral("Deseja reabrir"), ui::MessageButton::Yes);
        abreLote(LoteReabrivel, [&](EditorLote &lote) {
            probe({[&] { ui::clickButton(lote.B_FecharReabrir); },
                   [&] { return lote.isVisible() && lote.SituacaoLote() == QLatin1String("F"); }});
        });
    }});

    paths.append({QStringLiteral("anexo incluído"), [](Scene &scene, const Probe &probe) {
        const QString arquivo = scene.fileName() + QStringLiteral(".anexo.txt");
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly))
            f.write("cotação do fornecedor\n");
        f.close();
        abreSolicitacaoAvulsa(scene, MaterialComAnexos, [&](EditorSolicitacao &e) {
            naAbaAnexos(e);
            // Adding a file to a request being edited saves the request first, in a save of its
            // own (the first path measures it); saved here, the add's own writes are what the
            // faults hit.
            e.PainelAnexos->GravaSolicitacao();
            e.PainelAnexos->OD_Anexos = [arquivo](QWidget *) { return arquivo; };
            const int antes = anexosListados(e);
            probe({[&] { ui::clickButton(e.PainelAnexos->B_AdicionaAnexo); },
                   [&, antes] { return e.isVisible() && editando(e.MainTable) && anexosListados(e) == antes; }});
        });
    }});

    paths.append({QStringLiteral("anexo excluído"), [](Scene &scene, const Probe &probe) {
        scene.messages.answer(QStringLiteral("Deseja excluir o arquivo?"), ui::MessageButton::Yes);
        abreSolicitacaoAvulsa(scene, MaterialComAnexos, [&](EditorSolicitacao &e) {
            naAbaAnexos(e);
            const int antes = anexosListados(e);
            probe({[&] { ui::clickButton(e.PainelAnexos->B_ExcluiAnexo); },
                   [&, antes] { return e.isVisible() && anexosListados(e) == antes; }});
        });
    }});

    paths.append({QStringLiteral("anexo marcado para o fornecedor"), [](Scene &scene, const Probe &probe) {
        abreSolicitacaoAvulsa(scene, MaterialComAnexos, [&](EditorSolicitacao &e) {
            naAbaAnexos(e);
            ui::DataGrid &grade = *e.PainelAnexos->cxGrid5;
            grade.setFocus();
            grade.setFocusedColumn(grade.columnOf(QStringLiteral("ENVIAR_FORNECEDOR")));
            const int antes = anexosListados(e);
            probe({[&] { QTest::keyClick(&grade, Qt::Key_Space); },
                   [&, antes] { return e.isVisible() && anexosListados(e) == antes; }});
        });
    }});

    paths.append({QStringLiteral("solicitação excluída com seus anexos"), [](Scene &scene, const Probe &probe) {
        scene.messages.answer(QStringLiteral("Deseja excluir registro?"), ui::MessageButton::Yes);
        auto lista = abreLista();
        const double id = idDaSolicitacao(scene, MaterialComAnexos);
        lista->MainTable->locate({QStringLiteral("ID_SOLICITACAO_COMPRA")}, {id});
        probe({[&] { QTest::keyClick(lista.get(), Qt::Key_Delete, Qt::ControlModifier); },
               [&] { return lista->MainTable->locate({QStringLiteral("ID_SOLICITACAO_COMPRA")}, {id}); }});
    }});

    return paths;
}

} // namespace reliability
