// Bad input through the screens: each case gives its clear message, nothing crashes, nothing is
// stored that should not be.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "bench/reliability/Parts.h"
#include "bench/reliability/SavePaths.h"
#include "bench/reliability/Scene.h"
#include "purchase/SolicitacaoAnexos.h"
#include "purchase/U_Detalhe_Solicitacao_Compra_Usuario.h"
#include "purchase/U_SolicitacaoCompraLoteDetalhe.h"
#include "tests/support/ModalDriver.h"
#include "ui/Actions.h"
#include "ui/DataControls.h"

namespace reliability {

namespace {

using EditorLote = TF_SolicitacaoCompraLoteDetalhe;
using EditorSolicitacao = TF_Detalhe_Solicitacao_Compra_Usuario;

constexpr double LoteAberto = 1;
constexpr double LoteSemItens = 7;      // open, no requests: its date can still be typed
constexpr int MaterialComAnexos = 1010;
constexpr qint64 Megabyte = 1024 * 1024;

struct Case
{
    QString name;
    // Drives the screen; calls baseline right before the bad input is given.
    std::function<void(Scene &, const std::function<void()> &baseline)> run;
};

// A header field typed, then Ctrl+S.
Case header(const QString &name, double lote, const char *control, const QString &text)
{
    return {name, [=](Scene &, const std::function<void()> &baseline) {
        inBatchEditor(lote, [&](QWidget &w) {
            auto &e = static_cast<EditorLote &>(w);
            auto *edit = e.findChild<QWidget *>(QLatin1String(control));
            if (!edit)
                return;
            baseline();
            typeInto(edit, text);
            QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        });
    }};
}

// A file chosen in the attachment tab's dialog.
Case attachment(const QString &name, const std::function<QString(Scene &)> &makeFile)
{
    return {name, [=](Scene &scene, const std::function<void()> &baseline) {
        const QString path = makeFile(scene);
        inRequestEditor(scene, MaterialComAnexos, [&](QWidget &w) {
            auto &e = static_cast<EditorSolicitacao &>(w);
            e.PageControl1->setCurrentWidget(e.Anexos);
            // The request saved first (its own save), so only the file's writes are compared.
            e.PainelAnexos->GravaSolicitacao();
            baseline();
            e.PainelAnexos->OD_Anexos = [path](QWidget *) { return path; };
            ui::clickButton(e.PainelAnexos->B_AdicionaAnexo);
        });
    }};
}

QString fileOf(Scene &scene, const QString &name, qint64 size)
{
    const QString path = QFileInfo(scene.fileName()).absolutePath() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && size > 0) {
        f.resize(size);
    }
    return path;
}

} // namespace

PartResult badInput(bool bigFile)
{
    PartResult result;
    const qint64 bigSize = bigFile ? 100 * Megabyte : 2 * Megabyte;
    // The short run lowers the limit so that a small file is over it.
    if (!bigFile)
        qputenv("ERP_ATTACHMENT_MAX_MB", "1");
    const QList<Case> cases = {
        header(QStringLiteral("código não numérico"), LoteAberto, "edtAlmoxarifado", QStringLiteral("abc")),
        header(QStringLiteral("código negativo"), LoteAberto, "edtAlmoxarifado", QStringLiteral("-5")),
        header(QStringLiteral("solicitante não numérico"), LoteAberto, "edtSolicitante", QStringLiteral("1x")),
        header(QStringLiteral("ordem de serviço negativa"), LoteAberto, "edtOrdemServico", QStringLiteral("-1")),
        header(QStringLiteral("descrição longa demais"), LoteAberto, "edtDescricao", QString(300, QLatin1Char('X'))),
        header(QStringLiteral("data 31/02"), LoteSemItens, "edtData", QStringLiteral("31/02/2026")),
        header(QStringLiteral("data 00/00"), LoteSemItens, "edtData", QStringLiteral("00/00/0000")),
        attachment(QStringLiteral("anexo vazio"), [](Scene &s) { return fileOf(s, QStringLiteral("vazio.txt"), 0); }),
        attachment(bigFile ? QStringLiteral("anexo de 100 MB") : QStringLiteral("anexo acima do limite (2 MB, limite 1 MB)"),
                   [bigSize](Scene &s) { return fileOf(s, QStringLiteral("grande.bin"), bigSize); }),
        attachment(QStringLiteral("arquivo que não pode ser lido (uma pasta)"), [](Scene &s) {
            const QString path = QFileInfo(s.fileName()).absolutePath() + QStringLiteral("/pasta.pdf");
            QDir().mkpath(path);
            return path;
        }),
    };
    qint64 withoutMessage = 0;
    qint64 crashed = 0;
    qint64 stored = 0;
    for (const Case &c : cases) {
        Scene scene;
        Dump before;
        scene.messages.answer(QStringLiteral("Dados alterados"), ui::MessageButton::No);
        try {
            c.run(scene, [&] {
                before = scene.dump();
                scene.errors.clear();
                scene.messages.clear();
            });
        } catch (const std::exception &e) {
            ++crashed;
            result.findings << QStringLiteral("%1: escaped: %2").arg(c.name, QString::fromUtf8(e.what()));
        }
        ui::clearModalCallbacks();
        QStringList said = scene.messages.shown().filter(QRegularExpression(QStringLiteral("^(?!Dados alterados)")));
        said << scene.errors;
        const Dump after = scene.dump();
        const bool changed = !(after == before);
        if (said.isEmpty())
            ++withoutMessage;
        // A case refused with a message must leave nothing behind.
        if (changed && !said.isEmpty()) {
            ++stored;
            result.findings << QStringLiteral("%1: refused, yet stored %2").arg(c.name, before.firstDifference(after).left(300));
        }
        const QString length = c.name.startsWith(QStringLiteral("descrição"))
            ? QStringLiteral(" (descrição gravada com %1 caracteres)")
                  .arg(scene.value(QStringLiteral("SELECT LENGTH(DESCRICAO) FROM DURVO_MAT__SOLICITACAO_LOTE WHERE ID_SOLICITACAO_LOTE = 1")).toInt())
            : QString();
        result.notes << QStringLiteral("%1 | %2 | %3%4")
                            .arg(c.name, said.isEmpty() ? QStringLiteral("(nenhuma mensagem)") : said.join(QLatin1String(" / ")).simplified().left(200),
                                 changed ? QStringLiteral("gravou: ") + before.firstDifference(after).left(200) : QStringLiteral("nada gravado"),
                                 length);
    }
    if (!bigFile)
        qunsetenv("ERP_ATTACHMENT_MAX_MB");
    result.figures = {
        {QStringLiteral("cases"), cases.size(), false},
        {QStringLiteral("cases accepted without a message (see the table)"), withoutMessage, false},
        {QStringLiteral("cases that escaped as a crash"), crashed, true},
        {QStringLiteral("cases refused with a message that stored something"), stored, true},
    };
    return result;
}

} // namespace reliability
