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

using EditorSolicitacao = TF_Detalhe_Solicitacao_Compra_Usuario;

constexpr double LoteAberto = 1;
constexpr int MaterialAvulsa = 1004;     // a single request awaiting approval
constexpr int MaterialComAnexos = 1010;
constexpr int TextoLongo = 300;
constexpr qint64 Megabyte = 1024 * 1024;

struct Case
{
    QString name;
    // Drives the screen; calls baseline right before the bad input is given.
    std::function<void(Scene &, const std::function<void()> &baseline)> run;
};

// The editor's control typed into, then Ctrl+S.
void typeAndSave(QWidget &editor, const char *control, const QString &text, const std::function<void()> &baseline)
{
    auto *edit = editor.findChild<QWidget *>(QLatin1String(control));
    if (!edit)
        return;
    baseline();
    typeInto(edit, text);
    QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
}

// A header field typed, then Ctrl+S.
Case header(const QString &name, double lote, const char *control, const QString &text)
{
    return {name, [=](Scene &, const std::function<void()> &baseline) {
        inBatchEditor(lote, [&](QWidget &e) { typeAndSave(e, control, text, baseline); });
    }};
}

// A field of a single request typed, then Ctrl+S.
Case request(const QString &name, const char *control, const QString &text)
{
    return {name, [=](Scene &scene, const std::function<void()> &baseline) {
        inRequestEditor(scene, MaterialAvulsa, [&](QWidget &e) { typeAndSave(e, control, text, baseline); });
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
        header(QStringLiteral("descrição longa demais"), LoteAberto, "edtDescricao", QString(TextoLongo, QLatin1Char('X'))),
        request(QStringLiteral("marca longa demais"), "DBEdit5", QString(TextoLongo, QLatin1Char('M'))),
        request(QStringLiteral("previsão de entrega 31/02"), "AdrockDBDateTimeEdit2", QStringLiteral("31/02/2026")),
        request(QStringLiteral("previsão de entrega 00/00"), "AdrockDBDateTimeEdit2", QStringLiteral("00/00/0000")),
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
    qint64 oversized = 0;
    for (const Case &c : cases) {
        Scene scene;
        const QStringList oversizedBefore = scene.oversizedTexts();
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
        // A text beyond its column's size: the production database would refuse the save.
        if (const QStringList now = scene.oversizedTexts(); now != oversizedBefore) {
            ++oversized;
            result.findings << QStringLiteral("%1: stored beyond its column's size: %2").arg(c.name, now.join(QLatin1String(", ")));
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
        {QStringLiteral("cases that stored a text beyond its column's size"), oversized, true},
    };
    return result;
}

} // namespace reliability
